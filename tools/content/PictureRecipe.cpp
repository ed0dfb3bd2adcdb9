/*
 * Turns an XML recipe of shapes, paints and effects into PNG and JPEG pictures with cairo. The
 * PictureRecipe constructor parses the file and indexes colours, gradients and templates;
 * RenderPictures then draws each Picture frame by frame through Draw onto a sheet and encodes it.
 * Draw uses a Drawing, whose Element method dispatches on the tag and recurses through Children,
 * passing along a Scope of named values that attribute expressions read. Shapes leave a path in
 * the cairo context, and Finish paints and clears it, so the next shape starts with an empty path.
 */
#include "tools/content/PictureRecipe.h"

#include "tools/content/FontFaces.h"
#include "tools/content/Files.h"

#include <jpeglib.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace content {

namespace fs = std::filesystem;

// The returned pointer owns the surface and destroys it through cairo. A new surface starts fully
// transparent. On a bad size cairo returns a surface in an error state, not null, and a context
// made on it carries that error.
Surface MakeSurface(int width, int height, cairo_format_t format)
{
    return Surface(cairo_image_surface_create(format, width, height), &cairo_surface_destroy);
}

// FNV-1a over the bytes: XOR first, then multiply, with the product wrapping at 32 bits.
// RenderPictures seeds a picture's scope with this value, so changing the calculation changes the
// seed of each picture.
std::uint32_t NameHash(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

namespace {

// A cairo context that goes with its scope, also when a recipe fault throws.
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// The context holds its own reference to the surface, so the two may be released in either order.
Context MakeContext(cairo_surface_t* surface)
{
    return Context(cairo_create(surface), &cairo_destroy);
}

// Straight, not premultiplied, channels where 1 is full; the default is opaque black. Values may
// leave 0 to 1 during colour arithmetic and are clamped with Channel when they are used.
struct Color {
    double r = 0, g = 0, b = 0, a = 1;
};

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text ends here, because substr with npos as its start would throw.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Splits at the commas that stand outside parentheses.
std::vector<std::string> SplitArgs(const std::string& text)
{
    // Starting with one part means empty text gives one empty argument, not none. "f(1,2), 3"
    // gives "f(1,2)" and "3", because the first comma is met at depth 1.
    std::vector<std::string> parts(1);
    int depth = 0;
    for (char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (c == ',' && depth == 0)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    for (std::string& part : parts)
        part = Trim(part);
    return parts;
}

// Splits at white space and commas: the lists of points and path commands.
std::vector<std::string> Tokens(const std::string& text)
{
    // A run of separators counts as one, since empty tokens are dropped. An expression in such a
    // list must therefore hold no spaces or commas: "w / 2" becomes three tokens, "w/2" stays one.
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(token);
    return tokens;
}

// Brings a colour channel, or a share such as an opacity, into the range 0 to 1.
double Channel(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Straight (not premultiplied) RGBA rows from cairo's premultiplied ARGB32 pixels.
std::vector<unsigned char> StraightRgba(cairo_surface_t* surface)
{
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed width * 4, so the row address is computed from the
        // byte pointer before the cast.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned char* o = &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                                        + static_cast<std::size_t>(x))
                * 4];
            for (int c = 0; c < 3; ++c) {
                // Undoes the premultiplication with rounding: v = 64 at a = 128 gives (16320 + 64)
                // / 128 = 128. A fully transparent pixel has no colour to recover and becomes
                // black, which also avoids dividing by zero.
                const unsigned v = (p >> (16 - 8 * c)) & 0xff;
                o[c] = static_cast<unsigned char>(a ? std::min(255u, (v * 255 + a / 2) / a) : 0);
            }
            o[3] = static_cast<unsigned char>(a);
        }
    }
    return out;
}

// Write callback for cairo's PNG encoder, which may deliver the picture in several pieces; closure
// is the std::string that collects them.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Blurs an 8-bit plane with three box passes each way (close to a Gaussian of that radius).
void Blur(std::vector<float>& plane, int width, int height, int radius)
{
    if (radius < 1)
        return;
    // One scratch line serves both directions, hence the longer side. Results go here first
    // because the running sum still needs the old values behind the current position.
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    // Blurs count lines of the given length; at(n, i) returns a reference to place i of line n, so
    // the same code handles rows and columns.
    auto pass = [&](int count, int length, auto at) {
        for (int n = 0; n < count; ++n) {
            for (int round = 0; round < 3; ++round) {
                double sum = 0;
                // Fills the window around place 0. Places before the start repeat the first value:
                // with radius 1 the sum is at(0) + at(0) + at(1).
                for (int i = -radius; i <= radius; ++i)
                    sum += at(n, std::clamp(i, 0, length - 1));
                for (int i = 0; i < length; ++i) {
                    line[static_cast<std::size_t>(i)] = static_cast<float>(sum / (2 * radius + 1));
                    // Slides the window by one place, so the cost per pixel doesn't grow with the
                    // radius. With radius 1 and length 5, the step from i = 0 adds place 2 and
                    // drops place 0, leaving places 0, 1 and 2. Clamping the indices repeats the
                    // edge value past both ends.
                    sum += at(n, std::min(i + radius + 1, length - 1)) - at(n, std::max(i - radius, 0));
                }
                for (int i = 0; i < length; ++i)
                    at(n, i) = line[static_cast<std::size_t>(i)];
            }
        }
    };
    pass(height, width, [&](int y, int x) -> float& {
        return plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    });
    pass(width, height, [&](int x, int y) -> float& {
        return plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    });
}

} // namespace

// One drawing pass over a surface: the element handlers.
class PictureRecipe::Drawing {
public:
    Drawing(PictureRecipe& recipe, cairo_t* cr, int width, int height)
        : mRecipe(recipe)
        , mCr(cr)
        , mWidth(width)
        , mHeight(height)
    {
    }

    // Fills the whole canvas with the picture's "background" paint, when it has one.
    void Background(const TiXmlElement& picture, Scope& scope)
    {
        // The path covers the canvas before Source is called, so a gradient used as background
        // gets the whole canvas as bx, by, bw and bh.
        cairo_rectangle(mCr, 0, 0, mWidth, mHeight);
        if (Source(picture, "background", scope, true))
            cairo_fill(mCr);
        // Without a background paint the rectangle is still in the context and would join the
        // first shape's path.
        cairo_new_path(mCr);
    }

    // Document order is painting order, so later children lie on top. Siblings share one scope,
    // which is how a Set reaches the elements after it.
    void Children(const TiXmlElement& parent, Scope& scope)
    {
        for (const TiXmlElement* child = parent.FirstChildElement(); child; child = child->NextSiblingElement())
            Element(*child, scope);
    }

private:
    double Num(const TiXmlElement& e, const char* name, Scope& scope, double fallback = 0) const
    {
        return mRecipe.Number(e, name, scope, fallback);
    }

    // Like Num, but an absent attribute is a recipe fault instead of taking a fallback.
    double Need(const TiXmlElement& e, const char* name, Scope& scope) const
    {
        return mRecipe.Required(e, name, scope);
    }

    // "x,y" as two expressions; false when the attribute is absent.
    bool Pair(const TiXmlElement& e, const char* name, Scope& scope, double& x, double& y) const
    {
        const char* text = e.Attribute(name);
        // x and y stay untouched here, so the caller's initial values act as defaults.
        if (!text)
            return false;
        std::vector<std::string> parts = SplitArgs(text);
        // A single number stands for both: scale="2" scales evenly, and translate="5" moves by 5
        // in x and in y. Its expression is then evaluated twice.
        if (parts.size() == 1)
            parts.push_back(parts[0]);
        if (parts.size() != 2)
            mRecipe.Fail(e, std::string("\"") + name + "\" takes one or two numbers");
        x = Value(e, parts[0], scope);
        y = Value(e, parts[1], scope);
        return true;
    }

    // Evaluates text that is only part of an attribute, and turns an evaluation error into a
    // recipe fault with the row of e.
    double Value(const TiXmlElement& e, const std::string& text, Scope& scope) const
    {
        try {
            return Evaluate(text, scope);
        } catch (const std::runtime_error& error) {
            mRecipe.Fail(e, error.what());
        }
    }

    // Resolves "#rgb", "#rrggbb", "#rrggbbaa", the functions mix, light, dark and alpha, or the id
    // of a Color element. Functions and ids recurse, so a colour may be built from others, as in
    // "alpha(light(sky, 0.2), 0.5)", where sky is the id of a Color.
    Color ParseColor(const TiXmlElement& e, const std::string& raw, Scope& scope, int depth = 0) const
    {
        const std::string text = Trim(raw);
        // Each nested function or name adds one level, so this limit also applies to deep nesting
        // without a circle.
        if (depth > 16)
            mRecipe.Fail(e, "colour names refer to each other in a circle: " + text);
        if (!text.empty() && text[0] == '#') {
            const std::string hex = text.substr(1);
            if ((hex.size() != 3 && hex.size() != 6 && hex.size() != 8)
                || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                mRecipe.Fail(e, "bad colour " + text);
            auto digits = [&](std::size_t at, std::size_t n) {
                // The digits were checked above, so stoul can't fail. One digit stands for itself
                // doubled: "8" gives 8 * 17 = 136, the same as "88".
                const double v = std::stoul(hex.substr(at, n), nullptr, 16);
                return n == 1 ? v * 17 / 255 : v / 255;
            };
            Color c;
            const std::size_t n = hex.size() == 3 ? 1 : 2;
            c.r = digits(0, n);
            c.g = digits(n, n);
            c.b = digits(2 * n, n);
            if (hex.size() == 8)
                c.a = digits(6, 2);
            return c;
        }
        const auto open = text.find('(');
        if (open != std::string::npos && text.back() == ')') {
            const std::string function = Trim(text.substr(0, open));
            const std::vector<std::string> args = SplitArgs(text.substr(open + 1, text.size() - open - 2));
            if (function == "mix" && args.size() == 3) {
                const Color a = ParseColor(e, args[0], scope, depth + 1);
                const Color b = ParseColor(e, args[1], scope, depth + 1);
                // k = 0 gives the first colour and k = 1 the second. It isn't clamped, so other
                // values go past the two colours, and Channel limits the result later.
                const double k = Value(e, args[2], scope);
                return { a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
                    a.a + (b.a - a.a) * k };
            }
            if ((function == "light" || function == "dark" || function == "alpha") && args.size() == 2) {
                Color c = ParseColor(e, args[0], scope, depth + 1);
                // The share is clamped, so light ends at white and dark at black: light by 0.25
                // takes a channel of 0.2 to 0.2 + 0.8 * 0.25 = 0.4. These two leave alpha alone;
                // alpha multiplies the existing one.
                const double k = Channel(Value(e, args[1], scope));
                if (function == "alpha")
                    c.a *= k;
                else {
                    const double target = function == "light" ? 1 : 0;
                    c.r += (target - c.r) * k;
                    c.g += (target - c.g) * k;
                    c.b += (target - c.b) * k;
                }
                return c;
            }
            mRecipe.Fail(e, "unknown colour function " + text);
        }
        // Colours are stored as raw text and resolved at each use, so a Color may refer to one
        // defined further down, and expressions in it see the scope of the element being painted.
        auto named = mRecipe.mColors.find(text);
        if (named == mRecipe.mColors.end())
            mRecipe.Fail(e, "unknown colour " + text);
        return ParseColor(e, named->second, scope, depth + 1);
    }

    // Sets the source from a paint attribute; false for "none" or an absent attribute. Gradients
    // see the extents of the current path as bx, by, bw, bh.
    bool Source(const TiXmlElement& e, const char* attribute, Scope& scope, bool fill)
    {
        const char* text = e.Attribute(attribute);
        if (!text || std::strcmp(text, "none") == 0)
            return false;
        if (text[0] != '@') {
            const Color c = ParseColor(e, text, scope);
            cairo_set_source_rgba(mCr, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
            return true;
        }
        // The "@" marks a gradient id; the map is keyed without it.
        auto found = mRecipe.mGradients.find(text + 1);
        if (found == mRecipe.mGradients.end())
            mRecipe.Fail(e, std::string("unknown gradient ") + text);
        const TiXmlElement& g = *found->second;
        double x1, y1, x2, y2;
        // The path must be complete by now, since a gradient's size comes from it. Fills measure
        // the filled area, strokes the stroked one.
        if (fill)
            cairo_fill_extents(mCr, &x1, &y1, &x2, &y2);
        else
            cairo_stroke_extents(mCr, &x1, &y1, &x2, &y2);
        // The extents go into a child scope, so the gradient can use the element's own values
        // while the names bx, by, bw and bh stay out of the element's scope. A shape from x = 10
        // to x = 50 gives bx = 10 and bw = 40.
        Scope local = scope.Child();
        local.Set("bx", x1);
        local.Set("by", y1);
        local.Set("bw", x2 - x1);
        local.Set("bh", y2 - y1);
        cairo_pattern_t* pattern = nullptr;
        const std::string type = g.Attribute("type") ? g.Attribute("type") : "linear";
        if (type == "linear") {
            // Without coordinates the gradient runs straight down, from the top of the extents to
            // their foot, as both x values default to x1.
            pattern = cairo_pattern_create_linear(Num(g, "x0", local, x1), Num(g, "y0", local, y1),
                Num(g, "x1", local, x1), Num(g, "y1", local, y2));
        } else if (type == "radial") {
            // The outer circle defaults to the middle of the extents with half the longer side as
            // radius. The inner circle, the focus, defaults to the same centre with radius 0; fx
            // and fy shift it for an off-centre highlight.
            const double cx = Num(g, "cx", local, (x1 + x2) / 2);
            const double cy = Num(g, "cy", local, (y1 + y2) / 2);
            pattern = cairo_pattern_create_radial(Num(g, "fx", local, cx), Num(g, "fy", local, cy),
                Num(g, "r0", local, 0), cx, cy, Num(g, "r1", local, std::max(x2 - x1, y2 - y1) / 2));
        } else {
            mRecipe.Fail(g, "a gradient is linear or radial, not " + type);
        }
        for (const TiXmlElement* stop = g.FirstChildElement("Stop"); stop; stop = stop->NextSiblingElement("Stop")) {
            const char* colour = stop->Attribute("color");
            if (!colour)
                mRecipe.Fail(*stop, "a stop needs a colour");
            const Color c = ParseColor(*stop, colour, local);
            cairo_pattern_add_color_stop_rgba(
                pattern, Need(*stop, "at", local), Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
        }
        if (g.Attribute("extend") && std::strcmp(g.Attribute("extend"), "repeat") == 0)
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        else if (g.Attribute("extend") && std::strcmp(g.Attribute("extend"), "reflect") == 0)
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT);
        else
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(mCr, pattern);
        // The context took its own reference in cairo_set_source, so only the local one is dropped
        // here.
        cairo_pattern_destroy(pattern);
        return true;
    }

    // Changes the coordinate system for the element and its children; Element's save and restore
    // pair limits it to them. cairo applies the last call first to a point, so shapes are scaled,
    // then rotated, then moved by "translate".
    void Transform(const TiXmlElement& e, Scope& scope)
    {
        double x = 0, y = 0;
        if (Pair(e, "translate", scope, x, y))
            cairo_translate(mCr, x, y);
        double ox = 0, oy = 0;
        // The pivot stays in place under rotation and scaling: with origin="10,10" and scale="2",
        // x = 12 becomes (12 - 10) * 2 + 10 = 14. The closing translate by the negative pivot is
        // the other half of this.
        const bool pivot = Pair(e, "origin", scope, ox, oy);
        if (pivot)
            cairo_translate(mCr, ox, oy);
        // Recipes give degrees and cairo takes radians. As y points down, a positive angle turns
        // clockwise on the picture.
        if (e.Attribute("rotate"))
            cairo_rotate(mCr, Num(e, "rotate", scope) * M_PI / 180);
        double sx = 1, sy = 1;
        if (Pair(e, "scale", scope, sx, sy))
            cairo_scale(mCr, sx, sy);
        if (pivot)
            cairo_translate(mCr, -ox, -oy);
    }

    // Fills and strokes the current path with the element's paints, shading and opacity.
    void Finish(const TiXmlElement& e, Scope& scope)
    {
        const double opacity = Num(e, "opacity", scope, 1);
        // With a group, fill, shading and stroke are first combined at full strength and then
        // faded once. Fading each by itself would let the fill show through the inner half of the
        // stroke.
        if (opacity < 1)
            cairo_push_group(mCr);
        if (Source(e, "fill", scope, true)) {
            // The path is kept because the shading and the stroke below still need it. The fill
            // comes first, so the stroke lies over its edge.
            cairo_fill_preserve(mCr);
            const double shade = Num(e, "shade", scope, 0);
            if (shade > 0) {
                // Light from the top left: a highlight fading into a shadow across the shape.
                double x1, y1, x2, y2;
                cairo_fill_extents(mCr, &x1, &y1, &x2, &y2);
                // The clip confines the paint to the shape, and the restore lifts it again before
                // the stroke. The path itself isn't part of cairo's saved state, so it survives
                // the restore.
                cairo_save(mCr);
                cairo_clip_preserve(mCr);
                cairo_pattern_t* light = cairo_pattern_create_linear(x1, y1, x2, y2);
                // At shade 1 the highlight starts at 55% white in the top left corner and is gone
                // at 45% of the diagonal. The shadow begins at 55% and reaches 70% black at the
                // bottom right, so a band in the middle keeps the plain fill.
                cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.55 * shade);
                cairo_pattern_add_color_stop_rgba(light, 0.45, 1, 1, 1, 0);
                cairo_pattern_add_color_stop_rgba(light, 0.55, 0, 0, 0, 0);
                cairo_pattern_add_color_stop_rgba(light, 1, 0, 0, 0, 0.7 * shade);
                cairo_set_source(mCr, light);
                cairo_paint(mCr);
                cairo_pattern_destroy(light);
                cairo_restore(mCr);
            }
        }
        if (Source(e, "stroke", scope, false)) {
            cairo_set_line_width(mCr, Num(e, "line", scope, 1));
            cairo_set_line_join(mCr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_cap(mCr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke_preserve(mCr);
        }
        // Clears the path whether or not anything was painted, so an element without fill and
        // stroke leaves nothing for the next one.
        cairo_new_path(mCr);
        if (opacity < 1) {
            cairo_pop_group_to_source(mCr);
            cairo_paint_with_alpha(mCr, std::max(0.0, opacity));
        }
    }

    void RoundedRect(double x, double y, double w, double h, double r)
    {
        // Half the shorter side is the largest radius that fits: w = 40, h = 10 and r = 8 give r =
        // 5, a shape with fully round ends. A zero radius, also from a zero width or height, takes
        // the plain rectangle.
        r = std::min({ r, w / 2, h / 2 });
        if (r <= 0) {
            cairo_rectangle(mCr, x, y, w, h);
            return;
        }
        // Without a new sub-path cairo would join any current point to the first arc. The arcs run
        // clockwise from the top right corner, and cairo_arc itself draws the straight edges
        // between them.
        cairo_new_sub_path(mCr);
        cairo_arc(mCr, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(mCr, x + w - r, y + h - r, r, 0, M_PI / 2);
        cairo_arc(mCr, x + r, y + h - r, r, M_PI / 2, M_PI);
        cairo_arc(mCr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(mCr);
    }

    void Ellipse(double cx, double cy, double rx, double ry)
    {
        // A zero scale would make the matrix singular and put the context into an error state, so
        // an empty ellipse adds no path.
        if (rx <= 0 || ry <= 0)
            return;
        cairo_save(mCr);
        cairo_translate(mCr, cx, cy);
        cairo_scale(mCr, rx, ry);
        cairo_new_sub_path(mCr);
        cairo_arc(mCr, 0, 0, 1, 0, 2 * M_PI);
        // The scale is undone before painting, as the path is already stored; a stroke thus has
        // the same width all round instead of being stretched with the circle.
        cairo_restore(mCr);
    }

    // Builds a path from SVG-like commands, where each number may be an expression. Letters and
    // numbers must be separated, because Tokens doesn't split "M10" into "M" and "10". Capital
    // letters take absolute coordinates, small ones offsets from the current point.
    void PathData(const TiXmlElement& e, const std::string& data, Scope& scope)
    {
        const std::vector<std::string> tokens = Tokens(data);
        std::size_t at = 0;
        char command = 0;
        // Takes the next token as a value and moves on, failing when a command lacks numbers at
        // the end of the data.
        auto number = [&]() {
            if (at >= tokens.size())
                mRecipe.Fail(e, "the path ends in the middle of a command");
            return Value(e, tokens[at++], scope);
        };
        while (at < tokens.size()) {
            const std::string& token = tokens[at];
            // Only a lone letter standing where a command may begin is a command. Any other token
            // there repeats the last one, so "L 1 1 2 2" draws two lines.
            if (token.size() == 1 && std::strchr("MmLlHhVvCcQqZz", token[0])) {
                command = token[0];
                ++at;
                if (command == 'Z' || command == 'z') {
                    // The command remains Z, so a number directly after it ends in the default
                    // branch below as a fault.
                    cairo_close_path(mCr);
                    continue;
                }
            } else if (!command) {
                mRecipe.Fail(e, "a path starts with a command letter");
            }
            double cx = 0, cy = 0;
            if (cairo_has_current_point(mCr))
                cairo_get_current_point(mCr, &cx, &cy);
            const bool relative = std::islower(static_cast<unsigned char>(command));
            // The base is taken once per command, so all points of a relative curve count from
            // where the curve starts, not from one another.
            const double bx = relative ? cx : 0, by = relative ? cy : 0;
            switch (std::toupper(static_cast<unsigned char>(command))) {
            case 'M': {
                // x is read in a statement of its own because C++ doesn't fix the order in which
                // function arguments are evaluated, and two number() calls in one argument list
                // could swap the coordinates.
                const double x = number() + bx;
                cairo_move_to(mCr, x, number() + by);
                // Further pairs after a move are lines: "M 0 0 10 0" moves to 0,0 and draws to
                // 10,0.
                command = relative ? 'l' : 'L';
                break;
            }
            case 'L': {
                const double x = number() + bx;
                cairo_line_to(mCr, x, number() + by);
                break;
            }
            case 'H':
                cairo_line_to(mCr, number() + bx, cy);
                break;
            case 'V':
                cairo_line_to(mCr, cx, number() + by);
                break;
            case 'C': {
                double p[6];
                // Even places are x and odd ones y, so each gets its own base.
                for (int i = 0; i < 6; ++i)
                    p[i] = number() + (i % 2 ? by : bx);
                cairo_curve_to(mCr, p[0], p[1], p[2], p[3], p[4], p[5]);
                break;
            }
            case 'Q': {
                double p[4];
                for (int i = 0; i < 4; ++i)
                    p[i] = number() + (i % 2 ? by : bx);
                // A quadratic curve as the cubic with the same shape.
                cairo_curve_to(mCr, cx + 2.0 / 3 * (p[0] - cx), cy + 2.0 / 3 * (p[1] - cy),
                    p[2] + 2.0 / 3 * (p[0] - p[2]), p[3] + 2.0 / 3 * (p[1] - p[3]), p[2], p[3]);
                break;
            }
            default:
                mRecipe.Fail(e, "a path command needs numbers after it");
            }
        }
    }

    // Draws the text as an outline path, so it can take gradients, shading and strokes through
    // Finish like any shape. "y" is the baseline, not the top. An element without text draws
    // nothing.
    void Text(const TiXmlElement& e, Scope& scope)
    {
        const char* text = e.GetText();
        if (!text)
            return;
        const std::string font = e.Attribute("font") ? e.Attribute("font") : "DejaVuSans";
        try {
            cairo_set_font_face(mCr, CairoFace(mRecipe.mFontFolder, font));
        } catch (const std::runtime_error& error) {
            mRecipe.Fail(e, error.what());
        }
        cairo_set_font_size(mCr, Num(e, "size", scope, 24));
        cairo_text_extents_t extents;
        // The font face and size must be set first, since the measured advance depends on both.
        cairo_text_extents(mCr, text, &extents);
        double x = Num(e, "x", scope);
        const std::string align = e.Attribute("align") ? e.Attribute("align") : "left";
        // "x" names the left end, middle or right end of the text: an advance of 40 at x = 100
        // starts at 80 when centred and at 60 when aligned right. Another value of "align" counts
        // as left.
        if (align == "center")
            x -= extents.x_advance / 2;
        else if (align == "right")
            x -= extents.x_advance;
        cairo_move_to(mCr, x, Num(e, "y", scope));
        cairo_text_path(mCr, text);
        Finish(e, scope);
    }

    // Draws the children twice: first their blurred silhouette in the shadow colour, moved by
    // (dx, dy), then the children themselves.
    void Shadow(const TiXmlElement& e, Scope& scope)
    {
        // The children go onto a transparent layer of their own, so the blur sees only their
        // silhouette and not what is already on the canvas.
        Surface layer = MakeSurface(mWidth, mHeight);
        {
            Context cr = MakeContext(layer.get());
            cairo_matrix_t matrix;
            cairo_get_matrix(mCr, &matrix);
            // With the same matrix the children land on the pixels they would have had when drawn
            // directly.
            cairo_set_matrix(cr.get(), &matrix);
            Drawing(mRecipe, cr.get(), mWidth, mHeight).Children(e, scope);
        }
        cairo_surface_flush(layer.get());

        // One coverage value per pixel, 0 to 255, kept as float so that the repeated box passes
        // don't add up rounding errors of whole steps.
        std::vector<float> alpha(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight));
        const int stride = cairo_image_surface_get_stride(layer.get());
        const unsigned char* data = cairo_image_surface_get_data(layer.get());
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                alpha[static_cast<std::size_t>(y * mWidth + x)]
                    = static_cast<float>(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24);
        Blur(alpha, mWidth, mHeight, static_cast<int>(std::lround(Num(e, "blur", scope, 4))));

        const Color c = ParseColor(e, e.Attribute("color") ? e.Attribute("color") : "#00000099", scope);
        Surface shadow = MakeSurface(mWidth, mHeight);
        unsigned char* out = cairo_image_surface_get_data(shadow.get());
        const int outStride = cairo_image_surface_get_stride(shadow.get());
        for (int y = 0; y < mHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(out + y * outStride);
            for (int x = 0; x < mWidth; ++x) {
                // The blurred coverage is scaled by the shadow colour's own alpha: coverage 128
                // with alpha 0.6 gives 128 / 255 * 0.6 = 0.30, stored as 77.
                const double a = Channel(alpha[static_cast<std::size_t>(y * mWidth + x)] / 255 * c.a);
                // ARGB32 pixels are premultiplied, so each channel is multiplied by a; byte(1) is
                // the alpha itself, and no channel exceeds it.
                auto byte = [&](double v) { return static_cast<std::uint32_t>(std::lround(Channel(v) * a * 255)); };
                row[x] = byte(1) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
            }
        }
        cairo_surface_mark_dirty(shadow.get());
        cairo_save(mCr);
        // Both layers already are in canvas pixels, so they are painted without the current
        // matrix. It also means that dx and dy are canvas pixels, and a rotated or scaled element
        // still casts its shadow in the same direction.
        cairo_identity_matrix(mCr);
        cairo_set_source_surface(mCr, shadow.get(), Num(e, "dx", scope, 3), Num(e, "dy", scope, 3));
        cairo_paint(mCr);
        cairo_set_source_surface(mCr, layer.get(), 0, 0);
        cairo_paint(mCr);
        cairo_restore(mCr);
    }

    // Film grain over what is drawn so far (transparent pixels stay transparent).
    void Noise(const TiXmlElement& e, Scope& scope)
    {
        cairo_surface_t* target = cairo_get_target(mCr);
        // The pixels are changed behind cairo's back: the flush completes earlier drawing, and
        // cairo_surface_mark_dirty afterwards tells cairo to drop what it may have cached. The
        // current matrix and clip have no effect on this pass.
        cairo_surface_flush(target);
        const double amount = Num(e, "amount", scope, 0.04) * 255;
        // The grain has a scope of its own, made from "seed", so it takes no random numbers from
        // the recipe's scope.
        Scope grain(static_cast<std::uint32_t>(Num(e, "seed", scope, 7)));
        unsigned char* data = cairo_image_surface_get_data(target);
        const int stride = cairo_image_surface_get_stride(target);
        for (int y = 0; y < mHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            for (int x = 0; x < mWidth; ++x) {
                const std::uint32_t p = row[x];
                const int a = static_cast<int>(p >> 24);
                // One delta serves all three channels, so the grain changes brightness, not hue.
                // It shrinks with alpha, as the pixels are premultiplied: the default 0.04 gives
                // an amplitude of 10.2 steps on an opaque pixel and about 5.1 at alpha 128.
                const int delta = static_cast<int>(std::lround((grain.Random() * 2 - 1) * amount * a / 255));
                std::uint32_t out = static_cast<std::uint32_t>(a) << 24;
                for (int shift = 16; shift >= 0; shift -= 8)
                    out |= static_cast<std::uint32_t>(std::clamp(static_cast<int>((p >> shift) & 0xff) + delta, 0, a))
                        << shift;
                row[x] = out;
            }
        }
        cairo_surface_mark_dirty(target);
    }

    // Darkens the edges of what is drawn so far.
    void Vignette(const TiXmlElement& e, Scope& scope)
    {
        const double strength = Num(e, "strength", scope, 0.5);
        cairo_save(mCr);
        // The vignette belongs to the canvas, so its centre and radius don't follow the element's
        // transform.
        cairo_identity_matrix(mCr);
        const double cx = mWidth / 2.0, cy = mHeight / 2.0;
        // The radius reaches exactly to the corners: 800 by 600 gives 500, and with the default
        // "inner" the darkening begins 225 pixels from the centre.
        const double r = std::hypot(cx, cy);
        cairo_pattern_t* dark = cairo_pattern_create_radial(cx, cy, r * Num(e, "inner", scope, 0.45), cx, cy, r);
        cairo_pattern_add_color_stop_rgba(dark, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(dark, 1, 0, 0, 0, Channel(strength));
        // ATOP paints only where something is already drawn and leaves its alpha alone, so
        // transparent parts of the picture don't turn dark.
        cairo_set_operator(mCr, CAIRO_OPERATOR_ATOP);
        cairo_set_source(mCr, dark);
        cairo_paint(mCr);
        cairo_pattern_destroy(dark);
        cairo_restore(mCr);
    }

    void Element(const TiXmlElement& e, Scope& scope)
    {
        const std::string kind = e.Value();
        if (kind == "Set") {
            // Names a value for the elements that follow in the same parent.
            const char* name = e.Attribute("name");
            if (!name)
                mRecipe.Fail(e, "Set needs a name");
            // Set is handled before the save and transform below, since it only changes the scope.
            // Its value may use names set earlier, its own previous value included.
            scope.Set(name, Need(e, "value", scope));
            return;
        }
        // Pairs with the restore at the end, so transform, font, line width and source of one
        // element don't reach its siblings.
        cairo_save(mCr);
        Transform(e, scope);
        if (kind == "Rect") {
            RoundedRect(Num(e, "x", scope), Num(e, "y", scope), Need(e, "w", scope), Need(e, "h", scope),
                Num(e, "r", scope));
            Finish(e, scope);
        } else if (kind == "Circle") {
            const double r = Need(e, "r", scope);
            Ellipse(Num(e, "cx", scope), Num(e, "cy", scope), r, r);
            Finish(e, scope);
        } else if (kind == "Ellipse") {
            Ellipse(Num(e, "cx", scope), Num(e, "cy", scope), Need(e, "rx", scope), Need(e, "ry", scope));
            Finish(e, scope);
        } else if (kind == "Line") {
            cairo_move_to(mCr, Need(e, "x1", scope), Need(e, "y1", scope));
            cairo_line_to(mCr, Need(e, "x2", scope), Need(e, "y2", scope));
            Finish(e, scope);
        } else if (kind == "Polygon") {
            const char* points = e.Attribute("points");
            const std::vector<std::string> tokens = Tokens(points ? points : "");
            // An odd count would leave an x without its y; four tokens, two points, are the least
            // accepted.
            if (tokens.size() < 4 || tokens.size() % 2)
                mRecipe.Fail(e, "a polygon needs pairs of numbers, at least two");
            // The path is empty at this point, and cairo treats a line without a current point as
            // a move, so the first pair needs no special case.
            for (std::size_t i = 0; i < tokens.size(); i += 2)
                cairo_line_to(mCr, Value(e, tokens[i], scope), Value(e, tokens[i + 1], scope));
            cairo_close_path(mCr);
            Finish(e, scope);
        } else if (kind == "Path") {
            const char* data = e.Attribute("d");
            if (!data)
                mRecipe.Fail(e, "a path needs \"d\"");
            PathData(e, data, scope);
            Finish(e, scope);
        } else if (kind == "Text") {
            Text(e, scope);
        } else if (kind == "Group") {
            const double opacity = Num(e, "opacity", scope, 1);
            // As in Finish, the children are combined first and faded as one picture, so
            // overlapping children don't show through each other.
            if (opacity < 1)
                cairo_push_group(mCr);
            // Names set inside the group end with it, because they go into this child scope.
            Scope inner = scope.Child();
            Children(e, inner);
            if (opacity < 1) {
                cairo_pop_group_to_source(mCr);
                cairo_paint_with_alpha(mCr, std::max(0.0, opacity));
            }
        } else if (kind == "Repeat") {
            // The count is cut to a whole number; zero or less draws nothing.
            const int count = static_cast<int>(Need(e, "count", scope));
            const std::string var = e.Attribute("var") ? e.Attribute("var") : "i";
            for (int i = 0; i < count; ++i) {
                // Each round gets a fresh scope and its own save, so a name set in one round
                // doesn't carry into the next. The variable runs from 0 to count - 1.
                Scope inner = scope.Child();
                inner.Set(var, i);
                cairo_save(mCr);
                Children(e, inner);
                cairo_restore(mCr);
            }
        } else if (kind == "Use") {
            const char* name = e.Attribute("template");
            auto found = mRecipe.mTemplates.find(name ? name : "");
            if (found == mRecipe.mTemplates.end())
                mRecipe.Fail(e, std::string("unknown template ") + (name ? name : ""));
            Scope inner = scope.Child();
            for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
                const std::string n = a->Name();
                // The remaining attributes become the template's parameters. The skipped ones name
                // the template or were already applied by Transform, and pairs such as "5,5"
                // aren't single expressions.
                if (n != "template" && n != "translate" && n != "rotate" && n != "scale" && n != "origin")
                    inner.Set(n, Value(e, a->Value(), scope));
            }
            Children(*found->second, inner);
        } else if (kind == "Shadow") {
            Shadow(e, scope);
        } else if (kind == "Noise") {
            Noise(e, scope);
        } else if (kind == "Vignette") {
            Vignette(e, scope);
        } else {
            mRecipe.Fail(e, "unknown element " + kind);
        }
        cairo_restore(mCr);
    }

    // The recipe and the context are borrowed: both must outlive the Drawing, and nothing here
    // destroys them. Width and height are the canvas size in pixels, needed by the effects that
    // work on the whole canvas.
    PictureRecipe& mRecipe;
    cairo_t* mCr;
    int mWidth;
    int mHeight;
};

// Parses the recipe and indexes the definitions by id; a repeated id replaces the earlier one.
// Pictures and videos are only checked for a name here and looked up later through Elements.
// Throws std::runtime_error on malformed XML, a missing name or id, or an unknown element.
PictureRecipe::PictureRecipe(const fs::path& file, const fs::path& fontFolder)
    : mFile(file)
    , mFontFolder(fontFolder)
    , mDocument(std::make_unique<TiXmlDocument>())
{
    const std::string text = ReadFile(file);
    mDocument->Parse(text.c_str());
    if (mDocument->Error())
        throw std::runtime_error(file.string() + ":" + std::to_string(mDocument->ErrorRow()) + ": "
            + mDocument->ErrorDesc());
    const TiXmlElement* root = mDocument->RootElement();
    if (!root)
        throw std::runtime_error(file.string() + ": no root element");
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string kind = e->Value();
        const char* name = e->Attribute(kind == "Picture" || kind == "Video" ? "name" : "id");
        if (!name)
            Fail(*e, kind + " needs " + (kind == "Picture" || kind == "Video" ? "a name" : "an id"));
        if (kind == "Color") {
            if (!e->Attribute("value"))
                Fail(*e, "a colour needs a value");
            mColors[name] = e->Attribute("value");
        } else if (kind == "Gradient") {
            // Gradients and templates are kept as pointers into mDocument, so the parsed document
            // must stay alive and unchanged as long as the maps are used.
            mGradients[name] = e;
        } else if (kind == "Template") {
            mTemplates[name] = e;
        } else if (kind != "Picture" && kind != "Video") {
            Fail(*e, "unknown element " + kind);
        }
    }
}

// Defined here, where tinyxml.h makes TiXmlDocument a complete type, as destroying mDocument
// requires.
PictureRecipe::~PictureRecipe() = default;

// Finds direct children of the root only, in document order. The constructor has made sure that a
// root exists, and the pointers belong to mDocument.
std::vector<const TiXmlElement*> PictureRecipe::Elements(const char* kind) const
{
    std::vector<const TiXmlElement*> found;
    for (const TiXmlElement* e = mDocument->RootElement()->FirstChildElement(kind); e;
         e = e->NextSiblingElement(kind))
        found.push_back(e);
    return found;
}

// Throws in every case. Callers such as Number and Drawing::Value rely on that and have no return
// value after the call.
void PictureRecipe::Fail(const TiXmlElement& element, const std::string& why) const
{
    throw std::runtime_error(mFile.string() + ":" + std::to_string(element.Row()) + ": " + why);
}

// Returns the name without an extension; RenderPictures appends it. The check comes before the
// name is joined to the output folder, so that a recipe can't write elsewhere.
std::string PictureRecipe::OutputName(const TiXmlElement& element) const
{
    const std::string name = element.Attribute("name") ? element.Attribute("name") : "";
    if (!InsideFolder(name))
        Fail(element, "the name must be a relative path inside the data folder: " + name);
    return name;
}

// The fallback is used only when the attribute is absent; one that is present but can't be
// evaluated is a fault, reported with the element's row.
double PictureRecipe::Number(const TiXmlElement& element, const char* name, Scope& scope, double fallback) const
{
    const char* text = element.Attribute(name);
    if (!text)
        return fallback;
    try {
        return Evaluate(text, scope);
    } catch (const std::runtime_error& error) {
        Fail(element, error.what());
    }
}

double PictureRecipe::Required(const TiXmlElement& element, const char* name, Scope& scope) const
{
    if (!element.Attribute(name))
        Fail(element, std::string(element.Value()) + " needs \"" + name + "\"");
    return Number(element, name, scope, 0);
}

// Draws one frame on a fresh transparent surface. It adds width and height to the caller's scope
// first, so the background and all elements can place themselves relative to the canvas.
Surface PictureRecipe::Draw(const TiXmlElement& element, int width, int height, Scope& scope)
{
    Surface surface = MakeSurface(width, height);
    Context cr = MakeContext(surface.get());
    scope.Set("width", width);
    scope.Set("height", height);
    Drawing drawing(*this, cr.get(), width, height);
    drawing.Background(element, scope);
    drawing.Children(element, scope);
    // A cairo context keeps its first error and ignores later drawing, so one check after all
    // elements is enough.
    const cairo_status_t status = cairo_status(cr.get());
    if (status != CAIRO_STATUS_SUCCESS)
        Fail(element, std::string("cairo: ") + cairo_status_to_string(status));
    return surface;
}

std::vector<std::string> PictureRecipe::RenderPictures(const fs::path& folder)
{
    std::vector<std::string> written;
    for (const TiXmlElement* e : Elements("Picture")) {
        const std::string name = OutputName(*e);
        // The seed must be known before the picture's scope is built, so it is evaluated in a
        // throwaway one.
        Scope seeding;
        // Mixing in the name's hash gives pictures with equal or absent seeds different random
        // sequences, and the same recipe the same sequence on each run.
        Scope scope(NameHash(name) ^ static_cast<std::uint32_t>(Number(*e, "seed", seeding, 0)));
        const int width = static_cast<int>(Required(*e, "width", scope));
        const int height = static_cast<int>(Required(*e, "height", scope));
        const int frames = static_cast<int>(Number(*e, "frames", scope, 1));
        // Without "cols" all frames stand in one row.
        const int cols = static_cast<int>(Number(*e, "cols", scope, frames));
        if (width < 1 || height < 1 || frames < 1 || cols < 1 || width * cols > 8192)
            Fail(*e, "bad size or frame layout");
        // Rounds up, so a partly filled last row still counts: 10 frames in 4 columns need 13 / 4
        // = 3 rows.
        const int rows = (frames + cols - 1) / cols;
        Surface sheet = MakeSurface(width * cols, height * rows);
        Context cr = MakeContext(sheet.get());
        for (int f = 0; f < frames; ++f) {
            // Each frame has a child scope, so t, f and names set while drawing don't carry over
            // to the next one.
            Scope frame = scope.Child();
            // t stays below 1: four frames get 0, 0.25, 0.5 and 0.75. In a looping animation the
            // first frame thus isn't repeated at the end.
            frame.Set("t", static_cast<double>(f) / frames);
            frame.Set("f", f);
            Surface one = Draw(*e, width, height, frame);
            // Frames fill the sheet row by row: with 4 columns, frame 5 goes to column 1 of row 1,
            // both counted from 0.
            cairo_set_source_surface(cr.get(), one.get(), (f % cols) * width, (f / cols) * height);
            cairo_paint(cr.get());
        }
        const std::string format = e->Attribute("format") ? e->Attribute("format") : "png";
        if (format == "png") {
            WriteIfChanged(folder / (name + ".png"), EncodePng(sheet.get()));
            written.push_back(name + ".png");
        } else if (format == "jpg" || format == "jpg+mask") {
            WriteIfChanged(folder / (name + ".jpg"),
                EncodeJpeg(sheet.get(), static_cast<int>(Number(*e, "quality", scope, 88))));
            written.push_back(name + ".jpg");
            // JPEG holds no transparency, so the mask goes into a second picture beside it, with
            // "_" after the name.
            if (format == "jpg+mask") {
                WriteIfChanged(folder / (name + "_.png"), EncodeAlphaMask(sheet.get()));
                written.push_back(name + "_.png");
            }
        } else {
            Fail(*e, "a picture is written as png, jpg or jpg+mask, not " + format);
        }
    }
    return written;
}

// The PNG's kind follows the surface format: ARGB32 keeps its transparency, and the A8 mask
// becomes a grey picture.
std::string EncodePng(cairo_surface_t* surface)
{
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot encode a PNG picture");
    return bytes;
}

std::string EncodeAlphaMask(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    Surface mask = MakeSurface(width, height, CAIRO_FORMAT_A8);
    {
        Context cr = MakeContext(mask.get());
        cairo_set_source_surface(cr.get(), surface, 0, 0);
        // SOURCE replaces the mask's content with the surface's alpha. An A8 surface has no colour
        // channels, so only the alpha arrives, as a grey level from 0 for transparent to 255 for
        // opaque.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr.get());
    }
    return EncodePng(mask.get());
}

// Encodes the straight colours and drops the alpha. With premultiplied colours, half-transparent
// edges would already be darkened, and applying the separate mask would darken them again.
std::string EncodeJpeg(cairo_surface_t* surface, int quality)
{
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const std::vector<unsigned char> rgba = StraightRgba(surface);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one itself and enlarges it as needed; the caller has
    // to free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; they also reset the
    // quality tables, so the quality comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const std::size_t y = info.next_scanline;
        // Copies three of each pixel's four bytes, leaving out alpha.
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x)
            std::memcpy(&row[x * 3], &rgba[(y * static_cast<std::size_t>(width) + x) * 4], 3);
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffer and size hold their final values only after jpeg_finish_compress.
    // jpeg_destroy_compress doesn't release this buffer, so it is copied and then freed here.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace content

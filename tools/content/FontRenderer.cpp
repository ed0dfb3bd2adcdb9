/*
 * Turns each font of an XML recipe into a PNG atlas and a text descriptor that says where its
 * letters lie. RenderFontRecipe reads the style and hands it to RenderFont, which draws the
 * characters with FreeType, grows a rim where the style asks for one, lets Place find room for the
 * boxes and copies them into the atlas. The descriptor is then written from the same glyph list.
 * Its lists are matched by position, so the order of the glyphs must stay the same throughout.
 */
#include "tools/content/FontRenderer.h"

#include "tools/content/FontFaces.h"
#include "tools/content/Files.h"
#include "tools/content/PictureRecipe.h"

#include FT_GLYPH_H
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace content {

namespace fs = std::filesystem;

namespace {

// The width is fixed; Place lets only the height grow with the number of glyphs.
constexpr int kAtlasWidth = 1024;
constexpr int kGap = 2; // empty pixels around every glyph, so that filtering never picks a neighbour

std::vector<std::uint32_t> CharacterSet()
{
    std::vector<std::uint32_t> set;
    for (std::uint32_t c = 32; c < 127; ++c)
        set.push_back(c);
    // Starts at 161 to pass over the control codes from 127 and the no-break space, 160.
    for (std::uint32_t c = 161; c < 256; ++c)
        set.push_back(c);
    // Latin Extended-A and the Romanian comma-below letters: players write their names in them.
    for (std::uint32_t c = 0x100; c < 0x180; ++c)
        set.push_back(c);
    for (std::uint32_t c = 0x218; c < 0x21C; ++c)
        set.push_back(c);
    for (std::uint32_t c : { 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201cu, 0x201du, 0x2022u, 0x2026u, 0x20acu, 0x2122u })
        set.push_back(c);
    return set;
}

// Writes one to three bytes, enough for codes up to 0xFFFF; the character set ends at 0x2122. For
// example 0xE9 becomes c3 a9, and 0x20AC becomes e2 82 ac.
std::string Utf8(std::uint32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

// A character as a quoted word of the descriptor: each quote kind inside the other, and the
// backslash escaped.
std::string Quoted(const std::string& text)
{
    if (text == "'")
        return "\"'\"";
    std::string out = "'";
    for (char c : text) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// A grey picture stored row by row. get answers 0 outside the edges, which lets Grow sample past
// them; at does not check, so its caller must stay inside.
struct Coverage {
    int width = 0, height = 0;
    std::vector<float> alpha; // 0 to 1
    float& at(int x, int y) { return alpha[static_cast<std::size_t>(y * width + x)]; }
    float get(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.f : alpha[static_cast<std::size_t>(y * width + x)];
    }
};

// The advance moves the pen even where there are no pixels, as for a space, whose boxes stay
// empty. The top offset counts upwards from the baseline to the first row of the bitmap.
struct Glyph {
    std::uint32_t code = 0;
    int advance = 0;
    int left = 0, top = 0; // FreeType's bitmap offsets
    Coverage main, rim;
    int mainX = 0, mainY = 0, rimX = 0, rimY = 0; // places in the atlas
};

// The rim: the letter grown by `radius` pixels (a disc-shaped maximum) and then softened.
Coverage Grow(const Coverage& in, int radius, int blur)
{
    // Each softening round spreads the shape by one more pixel, so the border needs room for both.
    // A 10 by 12 letter with radius 2 and one round becomes 16 by 18.
    const int margin = radius + blur;
    Coverage out;
    out.width = in.width + 2 * margin;
    out.height = in.height + 2 * margin;
    out.alpha.assign(static_cast<std::size_t>(out.width * out.height), 0.f);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    // The weight falls from 1 to 0 across the last pixel of the disc, which keeps
                    // its edge smooth. With radius 2, a distance of 1 weighs 1, a distance of 2
                    // weighs 0.5 and the corner at 2.83 weighs 0.
                    const float weight = std::clamp(radius + 0.5f - d, 0.f, 1.f);
                    // Subtracting the margin maps an output pixel back to the letter. Taking the
                    // maximum, not the sum, keeps the result from passing 1.
                    best = std::max(best, weight * in.get(x - margin + dx, y - margin + dy));
                }
            out.at(x, y) = best;
        }
    for (int round = 0; round < blur; ++round) {
        // A round reads from out and writes to soft, so that no average picks up a value already
        // softened in the same round. A lone pixel of 1 becomes nine pixels of 1/9.
        Coverage soft = out;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                float sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += out.get(x + dx, y + dy);
                soft.at(x, y) = sum / 9;
            }
        out = soft;
    }
    return out;
}

// The two lists run in parallel: the position found for boxes[i] is written through the pointers
// of places[i]. The total height comes back in atlasHeight.
void Place(std::vector<Coverage*>& boxes, std::vector<std::pair<int*, int*>>& places, int& atlasHeight)
{
    // Shelves of glyphs, tallest first, so the rows stay tight.
    std::vector<std::size_t> order(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A stable sort keeps boxes of equal height in the order given, so the same glyphs always get
    // the same layout.
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return boxes[a]->height > boxes[b]->height; });
    int x = kGap, y = kGap, shelf = 0;
    for (std::size_t i : order) {
        const Coverage& box = *boxes[i];
        // A box without pixels takes no room, and its place stays as it was.
        if (box.width == 0)
            continue;
        if (box.width + 2 * kGap > kAtlasWidth)
            throw std::runtime_error("a glyph is wider than the font picture");
        // A box that would touch the right gap opens a new shelf: at x 1000 a box 30 wide needs
        // 1032 of 1024 pixels. If the first shelf is 20 high, y goes from 2 to 24.
        if (x + box.width + kGap > kAtlasWidth) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        *places[i].first = x;
        *places[i].second = y;
        x += box.width + kGap;
        shelf = std::max(shelf, box.height);
    }
    // Even with no boxes this gives 4, so the picture still has a height.
    atlasHeight = y + shelf + kGap;
}

// Blends each 8-bit channel by itself, alpha included: from 255 to 0 at k = 0.25 gives 191. The
// clamp matters for accents that rise above the ascent, where k is negative.
std::uint32_t ColorAt(std::uint32_t top, std::uint32_t bottom, double k)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (top >> shift) & 0xff, b = (bottom >> shift) & 0xff;
        out |= static_cast<std::uint32_t>(std::lround(a + (b - a) * std::clamp(k, 0.0, 1.0))) << shift;
    }
    return out;
}

// Premultiplied cairo pixel of a colour at a coverage.
std::uint32_t Pixel(std::uint32_t color, float coverage)
{
    // Cairo wants the colour channels already multiplied by alpha. The colour 0x80ff0000 at
    // coverage 0.5 gives 0x40400000: alpha and red are both 64.
    const double a = ((color >> 24) & 0xff) / 255.0 * coverage;
    auto channel = [&](int shift) {
        return static_cast<std::uint32_t>(std::lround(((color >> shift) & 0xff) * a));
    };
    return static_cast<std::uint32_t>(std::lround(a * 255)) << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}

// Overwrites pixels without blending, which works because Place keeps the boxes apart. The colour
// is asked for once per row, counted from the top of the box. The caller flushes the surface
// before and marks it dirty after, since cairo does not see these writes.
void Blit(cairo_surface_t* atlas, const Coverage& box, int atX, int atY, auto colorOfRow)
{
    unsigned char* data = cairo_image_surface_get_data(atlas);
    const int stride = cairo_image_surface_get_stride(atlas);
    for (int y = 0; y < box.height; ++y) {
        // The stride is in bytes and may be larger than the row's pixels, so the row is found
        // before the cast to pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(data + (atY + y) * stride);
        const std::uint32_t color = colorOfRow(y);
        for (int x = 0; x < box.width; ++x)
            row[atX + x] = Pixel(color, box.get(x, y));
    }
}

std::uint32_t ParseColor(const TiXmlElement& e, const char* name, std::uint32_t fallback)
{
    const char* text = e.Attribute(name);
    if (!text)
        return fallback;
    const std::string hex = text[0] == '#' ? text + 1 : text;
    // The digits are checked first because stoul would stop quietly at the first bad character and
    // read "12zz" as 0x12.
    if ((hex.size() != 6 && hex.size() != 8) || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::runtime_error(std::string("bad colour ") + text + " on line " + std::to_string(e.Row()));
    const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
    // Six digits mean an opaque colour. Eight carry alpha last and are turned round to put it
    // first: "11223380" becomes 0x80112233.
    return hex.size() == 6 ? 0xff000000u | value : (value & 0xff) << 24 | value >> 8;
}

} // namespace

// pictureName goes only into the descriptor; nothing is written to disk here. Both results come
// back together because the rectangles fit only this one atlas.
RenderedFont RenderFont(const FontStyle& style, const fs::path& fontFolder, const std::string& pictureName)
{
    FT_Face face = OpenFace(fontFolder, style.face);
    if (style.size < 4 || style.size > 200 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(style.size)) != 0)
        throw std::runtime_error("the font " + style.face + " cannot be drawn at " + std::to_string(style.size) + " pixels");
    // FreeType's metrics count 64 units to a pixel, so 832 is 13 pixels. The descender is negative
    // below the baseline and is negated before the shift: -200 gives 3.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-face->size->metrics.descender >> 6);
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    // Blur alone makes no rim; it takes an outline or a shadow offset.
    const bool rim = style.outline > 0 || style.shadowX != 0 || style.shadowY != 0;
    // Must equal the margin in Grow, because the rim's offsets below are moved back by it.
    const int margin = style.outline + style.blur;

    std::vector<Glyph> glyphs;
    for (std::uint32_t code : CharacterSet()) {
        // Index 0 means that the font lacks the character, which is then left out of the lists
        // too.
        if (FT_Get_Char_Index(face, code) == 0)
            continue;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
            throw std::runtime_error("FreeType cannot draw the character " + std::to_string(code));
        // The slot belongs to the face and is overwritten by the next FT_Load_Char, so its values
        // and pixels are copied out.
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.code = code;
        g.advance = static_cast<int>(slot->advance.x >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.main.width = static_cast<int>(slot->bitmap.width);
        g.main.height = static_cast<int>(slot->bitmap.rows);
        g.main.alpha.resize(static_cast<std::size_t>(g.main.width * g.main.height));
        for (int y = 0; y < g.main.height; ++y)
            for (int x = 0; x < g.main.width; ++x)
                g.main.at(x, y) = slot->bitmap.buffer[y * slot->bitmap.pitch + x] / 255.f;
        if (rim && g.main.width > 0)
            g.rim = Grow(g.main, style.outline, style.blur);
        glyphs.push_back(std::move(g));
    }

    std::vector<Coverage*> boxes;
    std::vector<std::pair<int*, int*>> places;
    // The pointers taken here lead into the elements of glyphs, so that vector must not grow or be
    // reordered until Place has filled in the positions.
    for (Glyph& g : glyphs) {
        boxes.push_back(&g.main);
        places.emplace_back(&g.mainX, &g.mainY);
        if (rim) {
            boxes.push_back(&g.rim);
            places.emplace_back(&g.rimX, &g.rimY);
        }
    }
    int atlasHeight = 0;
    Place(boxes, places, atlasHeight);

    Surface atlas = MakeSurface(kAtlasWidth, atlasHeight);
    cairo_surface_flush(atlas.get());
    for (const Glyph& g : glyphs) {
        // The letter's colour runs from the top of the tallest letters to the foot of the deepest.
        Blit(atlas.get(), g.main, g.mainX, g.mainY, [&](int y) {
            // With ascent 15, descent 5 and a letter whose top is 12, the first row lies at 3 / 20
            // = 0.15 of the way. Measuring from the shared ascent gives all letters of a line the
            // same colour at the same height.
            return ColorAt(style.top, style.bottom, static_cast<double>(ascent - g.top + y) / (ascent + descent));
        });
        if (rim)
            Blit(atlas.get(), g.rim, g.rimX, g.rimY, [&](int) { return style.rim; });
    }
    cairo_surface_mark_dirty(atlas.get());

    std::ostringstream chars, widths, mainRects, mainOffsets, rimRects, rimOffsets;
    std::string drawn; // the characters that have a picture, in the same order as the rectangles
    for (const Glyph& g : glyphs) {
        chars << ' ' << Quoted(Utf8(g.code));
        widths << ' ' << g.advance;
        // A space keeps its width but gets no rectangle. Leaving it out of the drawn characters
        // and the rectangles alike keeps those lists in step.
        if (g.main.width == 0)
            continue;
        drawn += ' ' + Quoted(Utf8(g.code));
        mainRects << " (" << g.mainX << ' ' << g.mainY << ' ' << g.main.width << ' ' << g.main.height << ')';
        // Offsets count down from the ascent line: ascent 15 and top 12 give 3.
        mainOffsets << " (" << g.left << ' ' << ascent - g.top << ')';
        rimRects << " (" << g.rimX << ' ' << g.rimY << ' ' << g.rim.width << ' ' << g.rim.height << ')';
        // The rim's box is larger by the margin on each side, so it starts that much further left
        // and up to stay centred on its letter.
        rimOffsets << " (" << g.left - margin << ' ' << ascent - g.top - margin << ')';
    }

    std::ostringstream kerning, kerningOffsets;
    if (FT_HAS_KERNING(face)) {
        // Tries each ordered pair, since "AV" and "VA" may differ. The distances hold for the
        // pixel size set above, and pairs that move by no whole pixel are left out to keep the
        // descriptor short.
        for (const Glyph& a : glyphs)
            for (const Glyph& b : glyphs) {
                FT_Vector delta;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.code), FT_Get_Char_Index(face, b.code),
                        FT_KERNING_DEFAULT, &delta)
                        == 0
                    && (delta.x >> 6) != 0) {
                    kerning << ' ' << Quoted(Utf8(a.code) + Utf8(b.code));
                    kerningOffsets << ' ' << (delta.x >> 6);
                }
            }
    }

    std::ostringstream d;
    d << "# " << style.face << ", " << style.size << " pixels, drawn by the demo's font tool.\n"
      << "Encoding utf8;\nSetDefaultPointSize " << style.size << ";\n"
      << "Define Chars (" << chars.str() << " );\n"
      << "Define Widths (" << widths.str() << " );\n"
      << "Define Drawn (" << drawn << " );\n";
    // The pair lists are defined only when there are pairs, and the layers test the same flag, so
    // that no layer names a list that was not defined.
    const bool kerns = !kerning.str().empty();
    if (kerns)
        d << "Define Pairs (" << kerning.str() << " );\nDefine PairOffsets (" << kerningOffsets.str() << " );\n";
    // Both layers get the same ascent, height and widths, so their letters advance together and
    // each rim stays with its letter.
    auto layer = [&](const char* name, const std::string& rects, const std::string& offsets) {
        d << "CreateLayer " << name << ";\n"
          << "LayerSetImage " << name << " '" << pictureName << "';\n"
          << "LayerSetAscent " << name << ' ' << ascent << ";\n"
          << "LayerSetHeight " << name << ' ' << lineHeight << ";\n"
          << "LayerSetPointSize " << name << ' ' << style.size << ";\n"
          << "LayerSetCharWidths " << name << " Chars Widths;\n"
          << "LayerSetImageMap " << name << " Drawn (" << rects << " );\n"
          << "LayerSetCharOffsets " << name << " Drawn (" << offsets << " );\n";
        if (kerns)
            d << "LayerSetKerningPairs " << name << " Pairs PairOffsets;\n";
    };
    // The rim is the first layer, so it is drawn behind the letters.
    if (rim) {
        layer("Rim", rimRects.str(), rimOffsets.str());
        // Only the rim is shifted, which turns it into a shadow while the letters stay in place.
        d << "LayerSetOffset Rim (" << style.shadowX << ' ' << style.shadowY << ");\n";
    }
    layer("Main", mainRects.str(), mainOffsets.str());
    return { d.str(), EncodePng(atlas.get()) };
}

// Fonts are written one by one as they are drawn, so when one fails, the files of those before it
// are already on disk.
void RenderFontRecipe(const fs::path& recipe, const fs::path& fontFolder, const fs::path& folder)
{
    TiXmlDocument document;
    const std::string text = ReadFile(recipe);
    document.Parse(text.c_str());
    if (document.Error() || !document.RootElement())
        throw std::runtime_error(recipe.string() + ":" + std::to_string(document.ErrorRow()) + ": "
            + (document.Error() ? document.ErrorDesc() : "no root element"));
    for (const TiXmlElement* e = document.RootElement()->FirstChildElement("Font"); e;
         e = e->NextSiblingElement("Font")) {
        const char* name = e->Attribute("name");
        if (!name || !InsideFolder(name))
            throw std::runtime_error(recipe.string() + ":" + std::to_string(e->Row()) + ": a font needs a name inside the data folder");
        try {
            FontStyle style;
            if (e->Attribute("face"))
                style.face = e->Attribute("face");
            // QueryIntAttribute leaves the number alone when the attribute is missing or is no
            // integer, so the defaults of FontStyle stay.
            e->QueryIntAttribute("size", &style.size);
            e->QueryIntAttribute("outline", &style.outline);
            e->QueryIntAttribute("shadowX", &style.shadowX);
            e->QueryIntAttribute("shadowY", &style.shadowY);
            e->QueryIntAttribute("blur", &style.blur);
            style.top = ParseColor(*e, "top", style.top);
            // Falls back to the top colour just read, so this must come after it; a recipe with
            // only "top" gives letters of one colour.
            style.bottom = ParseColor(*e, "bottom", style.top);
            style.rim = ParseColor(*e, "rim", style.rim);
            const fs::path base(name);
            // The descriptor names the picture without its folder, since both files are written
            // side by side: "fonts/Title" names 'Title.png'.
            const RenderedFont font = RenderFont(style, fontFolder, base.filename().string() + ".png");
            WriteIfChanged(folder / (std::string(name) + ".txt"), font.descriptor);
            WriteIfChanged(folder / (std::string(name) + ".png"), font.picture);
        } catch (const std::runtime_error& error) {
            // Adds the recipe and the line of the font, which errors from FreeType or from writing
            // do not know.
            throw std::runtime_error(recipe.string() + ":" + std::to_string(e->Row()) + ": " + error.what());
        }
    }
}

} // namespace content

/*
 * Measures, wraps and draws text that carries inline "^" codes for colours, tabs and line ends.
 * WrapLine finds where one line ends and how wide it is; WriteLine calls it, then draws that line
 * in runs between codes. DrawStringWithTransform goes through the text twice, first with WrapLine
 * to count lines and find the widest, then with WriteLine to draw them, and WriteStringJustified
 * maps a rectangle onto it. Measuring and drawing must agree on every code, so both read them
 * through ReadCode and TabWidth.
 */
#include "vorn/_quodle/app/Graphics.h"

#include "vorn/_quodle/font/Font.h"
#include "vorn/render/RenderInterface.h"

#include <cstring>

namespace Quodle {

namespace {

// An inline code at a "^". Codes are only taken whole: a "^" that starts no complete code (the
// text ends inside it, or it is unknown) is an ordinary character.
struct InlineCode {
    enum Kind { kNone, kCaret, kEndLine, kTab, kColor, kOldColor };
    Kind kind = kNone;
    int length = 1;
    Zeth::Color color;
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Matches(const char* text, int remaining, const char* code)
{
    // The length test comes first, so the comparison never reads beyond the text. Codes are
    // case-sensitive, unlike the hex digits of a colour.
    const int n = static_cast<int>(std::strlen(code));
    return remaining >= n && std::memcmp(text, code, static_cast<std::size_t>(n)) == 0;
}

InlineCode ReadCode(const char* text, int remaining)
{
    InlineCode code;
    if (Matches(text, remaining, "^^"))
        return { InlineCode::kCaret, 2, {} };
    if (Matches(text, remaining, "^!endl^"))
        return { InlineCode::kEndLine, 7, {} };
    if (Matches(text, remaining, "^!tab^"))
        return { InlineCode::kTab, 6, {} };
    if (Matches(text, remaining, "^oldclr^"))
        return { InlineCode::kOldColor, 8, {} };
    // Six hex digits between carets, made opaque: "^FF0000^" gives 0xFFFF0000. One bad digit makes
    // the caret ordinary text.
    if (remaining >= 8 && text[7] == '^') {
        std::uint32_t rgb = 0;
        for (int i = 1; i <= 6; ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0)
                return code;
            rgb = rgb * 16 + static_cast<std::uint32_t>(digit);
        }
        return { InlineCode::kColor, 8, Zeth::Color(0xFF000000u | rgb) };
    }
    return code;
}

int TabWidth(Font& font)
{
    return 4 * font.CharWidthKern(' ', 0);
}

// m of the placement rules: centred 1, start 0, end 2, the fourth value as start.
int PlacementFactor(int placement)
{
    // The mask drops higher bits, so a whole flags word can be passed: its low two bits place a
    // line horizontally, and flags >> 2 places the block vertically.
    static const int kFactor[4] = { 1, 0, 2, 0 };
    return kFactor[placement & 3];
}

} // namespace

// The flags take no part in measuring; they are part of the signature for the writers that pass them on.
int Graphics::WrapLine(Font& font, const char* text, int length, int, int* consumed)
{
    const int size = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    // consumed works both ways: on entry the width limit, on return the number of chars this line
    // takes, line end included. Null or a negative value means no limit.
    const int maxWidth = consumed ? *consumed : -1;
    int width = 0;
    // Last place the line may break, with the width up to it; -1 while there is none.
    int breakPos = -1;
    int breakWidth = 0;
    int previous = 0;
    int pos = 0;
    while (pos < size) {
        int used = size - pos;
        int c = font.NextChar(text + pos, &used);
        if (c == 0)
            break;
        if (c == '^') {
            const InlineCode code = ReadCode(text + pos, size - pos);
            if (code.kind == InlineCode::kEndLine) {
                pos += code.length;
                break;
            }
            if (code.kind == InlineCode::kTab) {
                if (previous != ' ') {
                    breakPos = pos;
                    breakWidth = width;
                }
                width += TabWidth(font);
                previous = ' ';
                pos += code.length;
                continue;
            }
            if (code.kind == InlineCode::kColor || code.kind == InlineCode::kOldColor) {
                pos += code.length;
                continue;
            }
            // An escaped caret falls through and is measured as one '^', but takes two chars of
            // text.
            if (code.kind == InlineCode::kCaret)
                used = code.length;
        }
        // Only the first space of a run is a break point, so the width of a broken line leaves the
        // spaces out.
        if (c == ' ' && previous != ' ') {
            breakPos = pos;
            breakWidth = width;
        }
        // A line ends at CR LF, LF, LF CR or the two characters backslash and n; each pair counts
        // as one end.
        if (c == '\r' && pos + 1 < size && text[pos + 1] == '\n') {
            pos += 2;
            break;
        }
        if (c == '\n') {
            pos += (pos + 1 < size && text[pos + 1] == '\r') ? 2 : 1;
            break;
        }
        if (c == '\\' && pos + 1 < size && text[pos + 1] == 'n') {
            pos += 2;
            break;
        }
        const int w = font.CharWidthKern(c, previous);
        // With glyphs 10 wide and a limit of 50, "aaa bbb" overflows at the second b: pos returns
        // to 4 and width to 30. A tab at the break is not skipped and opens the next line. A first
        // word wider than the limit is not split, as no break point exists yet.
        if (maxWidth >= 0 && width + w > maxWidth && breakPos >= 0) {
            // The space the line breaks at goes with this line.
            pos = breakPos + (text[breakPos] == ' ' ? 1 : 0);
            width = breakWidth;
            break;
        }
        width += w;
        pos += used;
        previous = c;
    }
    if (consumed)
        *consumed = pos;
    return width;
}

int Graphics::WriteLine(const char* text, int length, const TPoint<int>& point, const Zeth::Color& color,
    int flags, int* consumed)
{
    if (!mFont)
        return 0;
    Font& font = *mFont;
    int used = consumed ? *consumed : -1;
    const int width = WrapLine(font, text, length, flags, &used);
    if (consumed)
        *consumed = used;
    if (flags & kMeasureOnly)
        return width;

    // For a width of 101 at x 200, start stays at 200, centred gives 200 - 50 = 150 and end 200 -
    // 101 = 99.
    const int x = point.mX - PlacementFactor(flags) * width / 2;
    int y = point.mY;
    // Moves y from the point to the baseline. With none of the three flags the result lies midway
    // between those for kLineBottom and kLineTop.
    if (flags & kLineBottom)
        y += font.mAscent - font.mHeight;
    else if (flags & kLineTop)
        y += font.mAscentPadding + font.mAscent;
    else if (!(flags & kLineBaseline))
        y += (2 * font.mAscent - font.mHeight + font.mAscentPadding) / 2;

    ScopedState state(*this);
    vorn::Render& render = *mRender;
    // Inline colours multiply this base, not start: a code replaces the color argument but keeps
    // the tint that was already set.
    const Zeth::Color base = mColor;
    const Zeth::Color start = color * base;
    render.mColor = start;
    int advance = 0;
    int runStart = 0;
    // Draws the plain text since the last code and moves advance past it. It must run before a
    // code takes effect, or the earlier text would get the new colour.
    const auto drawRun = [&](int end) {
        if (end > runStart) {
            font.DrawString(render, text + runStart, end - runStart, { x + advance, y });
            advance += font.StringWidth(text + runStart, end - runStart, 0);
        }
    };
    // The line end counts as consumed but must not be drawn as glyphs.
    int end = used;
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    if (end >= 2 && text[end - 2] == '\\' && text[end - 1] == 'n' && end == used)
        end -= 2;
    for (int pos = 0; pos < end;) {
        if (text[pos] != '^') {
            ++pos;
            continue;
        }
        const InlineCode code = ReadCode(text + pos, end - pos);
        if (code.kind == InlineCode::kNone) {
            ++pos;
            continue;
        }
        drawRun(pos);
        switch (code.kind) {
        case InlineCode::kColor:
            mColor = code.color * base;
            render.mColor = mColor;
            break;
        case InlineCode::kOldColor:
            render.mColor = start;
            mColor = start;
            break;
        case InlineCode::kTab:
            advance += TabWidth(font);
            break;
        case InlineCode::kCaret:
            font.DrawString(render, "^", 1, { x + advance, y });
            advance += font.StringWidth("^", 1, 0);
            break;
        // An end-of-line code lands here: nothing is drawn, and the step below skips its text.
        default:
            break;
        }
        pos += code.length;
        runStart = pos;
    }
    drawRun(end);
    return width;
}

void Graphics::DrawStringWithTransform(TRect<int>& out, const char* text, int length,
    const TPoint<int>& point, const Zeth::Color& color, int flags, int maxWidth, const Transform2D& transform,
    int lineHeight)
{
    out = {};
    if (!mFont)
        return;
    const int size = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    if (lineHeight < 0)
        lineHeight = mFont->LineHeight();
    int lines = 0;
    int widest = 0;
    for (int pos = 0; pos < size; ++lines) {
        // Set anew for each line, since WrapLine overwrites the limit with the count.
        int used = maxWidth;
        widest = std::max(widest, WrapLine(*mFont, text + pos, size - pos, flags, &used));
        // WrapLine may consume nothing, for example when NextChar gives 0 at once; the minimum of
        // 1 keeps the loop moving. The drawing loop steps the same way, so its lines match those
        // counted.
        pos += std::max(used, 1);
    }
    const int total = lineHeight * lines;
    // Shifts the first line so that the block sits around the point: three lines of 20 give 0 for
    // start, -20 for centred and -40 for end.
    const int offset = -((total - lineHeight) * PlacementFactor(flags >> 2)) / 2;
    // Relative to point and before the transform; x stays 0 whatever the horizontal placement.
    out = { 0, offset, widest, total };
    if (flags & kMeasureOnly)
        return;

    Apply();
    mRender->PushTransform(transform);
    const Zeth::Color saved = mColor;
    // The colour goes into the base and WriteLine gets white, so it is applied once and also tints
    // inline colours.
    mColor = mColor * color;
    int pos = 0;
    for (int i = 0; i < lines && pos < size; ++i) {
        int used = maxWidth;
        WriteLine(text + pos, size - pos, { point.mX, point.mY + offset + i * lineHeight },
            Zeth::Color(255, 255, 255, 255), flags, &used);
        pos += std::max(used, 1);
    }
    mColor = saved;
    mRender->PopTransform();
}

int Graphics::WriteStringJustified(
    const TRect<int>& rect, const nstd::string& text, int lineHeight, int justification)
{
    // 0 centres, 1 aligns right, any other value aligns left; x moves to the matching edge or
    // middle. The rectangle's width limits the lines, its height does not, so the returned height
    // may exceed it.
    int flags = kLineTop | 1;
    int x = rect.mX;
    if (justification == 0) {
        flags = kLineTop;
        x = rect.mX + rect.mWidth / 2;
    } else if (justification == 1) {
        flags = kLineTop | 2;
        x = rect.mX + rect.mWidth;
    }
    TRect<int> out;
    DrawStringWithTransform(out, text.c_str(), static_cast<int>(text.size()), { x, rect.mY },
        Zeth::Color(255, 255, 255, 255), flags, rect.mWidth, Transform2D(), lineHeight);
    return out.mHeight;
}

} // namespace Quodle

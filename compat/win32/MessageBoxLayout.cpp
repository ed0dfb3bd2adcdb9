#include "compat/win32/MessageBoxLayout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace compat {

namespace {

constexpr int kMargin = 14;
constexpr int kButtonHeight = 30;
// Below the buttons: their middle is 25 pixels above the box's foot.
constexpr int kButtonFoot = 10;
constexpr int kButtonGap = 10;
constexpr int kButtonMinWidth = 80;
constexpr int kScrollBarWidth = 12;
constexpr int kScrollBarGap = 8;
constexpr int kThumbMinHeight = 16;
// Kept free around the box on the screen, with room above it for the frame's title bar.
constexpr int kScreenMargin = 32;
constexpr int kTitleBar = 32;
// Lines longer than this many characters are hard to follow: a box widens past it only when its
// text would not fit the screen's height otherwise.
constexpr std::size_t kReadableColumns = 90;

// Where the character after the one that starts at 'at' starts. A UTF-8 continuation byte starts
// no character, so a sequence is never split.
std::size_t NextCharacter(std::string_view text, std::size_t at)
{
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// Columns between tab stops.
constexpr std::size_t kTabColumns = 8;

// The text as a box shows it: a carriage return (of a line end written "\r\n", or alone) is no
// character to draw and is left out, and a tab is as many spaces as reach the next tab stop.
std::string ShownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    std::size_t column = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r')
            continue;
        if (c == '\t') {
            const std::size_t spaces = kTabColumns - column % kTabColumns;
            shown.append(spaces, ' ');
            column += spaces;
            continue;
        }
        shown += c;
        if (c == '\n')
            column = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++column;
    }
    return shown;
}

// The font's widths of single characters, each asked of the font once: a text is as wide as its
// characters side by side, so a line is measured as it is walked, however long it is.
class CharacterWidths {
public:
    explicit CharacterWidths(const MessageBoxFont& font)
        : mFont(font)
    {
        mAscii.fill(-1);
    }

    int Of(std::string_view character)
    {
        std::uint32_t key = 0;
        for (char byte : character)
            key = key << 8 | static_cast<unsigned char>(byte);
        if (key < mAscii.size()) {
            int& width = mAscii[key];
            if (width < 0)
                width = mFont.width(character);
            return width;
        }
        const auto [place, added] = mOthers.try_emplace(key, 0);
        if (added)
            place->second = mFont.width(character);
        return place->second;
    }

private:
    const MessageBoxFont& mFont;
    std::array<int, 128> mAscii; // by character; -1 until asked
    std::unordered_map<std::uint32_t, int> mOthers;
};

// One line of the text (no line breaks in it), wrapped to the width: each shown line ends at the
// end of a word where one fits, the spaces at a wrap are dropped, and a word longer than a whole
// line is broken between two characters. Each shown line is walked once, and what follows its
// cut (a part of a word) once more: the time grows with the line's length, not its square.
void WrapLine(std::string_view line, CharacterWidths& widths, int maxWidth, std::vector<std::string>& lines)
{
    std::size_t start = 0;
    for (;;) {
        // The characters from start as long as they fit, and the last end of a word among them.
        std::size_t wordEnd = std::string_view::npos;
        std::size_t at = start;
        for (int width = 0; at < line.size();) {
            if (line[at] == ' ' && at > start && line[at - 1] != ' ')
                wordEnd = at;
            const std::size_t next = NextCharacter(line, at);
            width += widths.Of(line.substr(at, next - at));
            if (width > maxWidth)
                break;
            at = next;
        }
        if (at == line.size()) {
            lines.emplace_back(line.substr(start));
            return;
        }
        // Not even the first word fits: as many of its characters as do, and at least one.
        const std::size_t cut
            = wordEnd != std::string_view::npos ? wordEnd : std::max(at, NextCharacter(line, start));
        lines.emplace_back(line.substr(start, cut - start));
        start = line.find_first_not_of(' ', cut);
        if (start == std::string_view::npos)
            return;
    }
}

std::vector<std::string> Wrap(std::string_view text, const MessageBoxFont& font, int maxWidth)
{
    CharacterWidths widths(font);
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        WrapLine(
            text.substr(start, end == std::string_view::npos ? end : end - start), widths, maxWidth, lines);
        if (end == std::string_view::npos)
            return lines;
        start = end + 1;
    }
}

} // namespace

std::size_t MessageBoxLayout::Scrolled(std::size_t first, long by) const
{
    const long last = static_cast<long>(lines.size() - std::min(lines.size(), visibleLines));
    return static_cast<std::size_t>(std::clamp(static_cast<long>(first) + by, 0L, last));
}

MessageBoxRect MessageBoxLayout::Thumb(std::size_t first) const
{
    if (!Scrolls())
        return {};
    const int height = std::max(std::min(kThumbMinHeight, scrollBar.height),
        static_cast<int>(static_cast<long>(scrollBar.height) * static_cast<long>(visibleLines)
            / static_cast<long>(lines.size())));
    const std::size_t last = lines.size() - visibleLines;
    const int top = static_cast<int>(static_cast<long>(scrollBar.height - height)
        * static_cast<long>(std::min(first, last)) / static_cast<long>(last));
    return { scrollBar.x, scrollBar.y + top, scrollBar.width, height };
}

MessageBoxLayout LayOutMessageBox(std::string_view text, const std::vector<std::string>& labels,
    const MessageBoxFont& font, int screenWidth, int screenHeight)
{
    MessageBoxLayout box;
    int rowWidth = -kButtonGap;
    for (const std::string& label : labels) {
        box.buttons.push_back(
            { 0, 0, std::max(kButtonMinWidth, font.width(label) + 2 * kMargin), kButtonHeight });
        rowWidth += box.buttons.back().width + kButtonGap;
    }
    rowWidth = std::max(rowWidth, 0);
    const int lineHeight = std::max(font.lineHeight, 1);
    box.lineHeight = lineHeight;

    // The room the screen leaves for the text, a line at the least.
    const int roomWidth = std::max(rowWidth, screenWidth - 2 * kScreenMargin - 2 * kMargin);
    const int roomHeight = std::max(
        lineHeight, screenHeight - 2 * kScreenMargin - kTitleBar - 2 * kMargin - kButtonHeight - kButtonFoot);
    const std::size_t roomLines = static_cast<std::size_t>(roomHeight / lineHeight);

    const std::string shown = ShownText(text);
    const int readable = font.width(std::string(kReadableColumns, 'n'));
    int wrapWidth = std::min(roomWidth, readable);
    box.lines = Wrap(shown, font, wrapWidth);
    if (box.lines.size() > roomLines && wrapWidth < roomWidth) {
        wrapWidth = roomWidth;
        box.lines = Wrap(shown, font, wrapWidth);
    }
    int textWidth = 0;
    if (box.lines.size() > roomLines) {
        // Scrolled: the bar takes its place at the right of the text.
        wrapWidth = std::max(1, roomWidth - kScrollBarGap - kScrollBarWidth);
        box.lines = Wrap(shown, font, wrapWidth);
        textWidth = wrapWidth;
    } else {
        for (const std::string& line : box.lines)
            textWidth = std::max(textWidth, font.width(line));
    }
    box.visibleLines = std::min(box.lines.size(), roomLines);
    box.text = { kMargin, kMargin, textWidth, static_cast<int>(box.visibleLines) * lineHeight };
    int areaWidth = textWidth;
    if (box.Scrolls()) {
        box.scrollBar = { kMargin + textWidth + kScrollBarGap, kMargin, kScrollBarWidth, box.text.height };
        areaWidth += kScrollBarGap + kScrollBarWidth;
    }

    box.width = std::max(areaWidth, rowWidth) + 2 * kMargin;
    box.height = kMargin + box.text.height + kMargin + kButtonHeight + kButtonFoot;
    // The buttons side by side in the middle of the foot.
    int x = (box.width - rowWidth) / 2;
    for (MessageBoxRect& button : box.buttons) {
        button.x = x;
        button.y = box.height - kButtonFoot - kButtonHeight;
        x += button.width + kButtonGap;
    }
    return box;
}

} // namespace compat

#include "compat/win32/MessageBoxLayout.h"

#include <algorithm>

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

// One line of the text (no line breaks in it), wrapped to the width: each shown line ends at the
// end of a word where one fits, the spaces at a wrap are dropped, and a word longer than a whole
// line is broken between two characters.
void WrapLine(
    std::string_view line, const MessageBoxFont& font, int maxWidth, std::vector<std::string>& lines)
{
    for (;;) {
        std::size_t cut = 0;
        // The ends of words, then the end of the line, as long as the text up to them fits.
        for (std::size_t end = 0; end < line.size();) {
            end = line.find(' ', end + 1);
            if (end == std::string_view::npos)
                end = line.size();
            else if (line[end - 1] == ' ')
                continue;
            if (font.width(line.substr(0, end)) > maxWidth)
                break;
            cut = end;
        }
        if (cut == line.size()) {
            lines.emplace_back(line);
            return;
        }
        if (cut == 0) {
            // Not even the first word fits: as many of its characters as do, and at least one.
            cut = NextCharacter(line, 0);
            for (std::size_t next = NextCharacter(line, cut);
                 cut < line.size() && font.width(line.substr(0, next)) <= maxWidth;
                 next = NextCharacter(line, next))
                cut = next;
        }
        lines.emplace_back(line.substr(0, cut));
        line.remove_prefix(std::min(line.find_first_not_of(' ', cut), line.size()));
        if (line.empty())
            return;
    }
}

std::vector<std::string> Wrap(std::string_view text, const MessageBoxFont& font, int maxWidth)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        WrapLine(
            text.substr(start, end == std::string_view::npos ? end : end - start), font, maxWidth, lines);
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

    const int readable = font.width(std::string(kReadableColumns, 'n'));
    int wrapWidth = std::min(roomWidth, readable);
    box.lines = Wrap(text, font, wrapWidth);
    if (box.lines.size() > roomLines && wrapWidth < roomWidth) {
        wrapWidth = roomWidth;
        box.lines = Wrap(text, font, wrapWidth);
    }
    int textWidth = 0;
    if (box.lines.size() > roomLines) {
        // Scrolled: the bar takes its place at the right of the text.
        wrapWidth = std::max(1, roomWidth - kScrollBarGap - kScrollBarWidth);
        box.lines = Wrap(text, font, wrapWidth);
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

#include "compat/win32/MessageBoxLayout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using compat::LayOutMessageBox;
using compat::MessageBoxLayout;
using compat::MessageBoxRect;

// A fixed font of 6 x 15 pixel cells, as the X server's usual one: a character, however many UTF-8
// bytes it takes, is one cell.
constexpr int kCell = 6;
const compat::MessageBoxFont kFont { [](std::string_view text) {
                                        int cells = 0;
                                        for (char byte : text)
                                            cells += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
                                        return cells * kCell;
                                    },
    15 };
const std::vector<std::string> kOk { "OK" };

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A text of about that many characters of numbered words of varying length, so that every word is
// told apart and its place is known.
std::string Prose(std::size_t characters)
{
    static const char* const kFillers[] = { "a", "save", "could", "not", "be", "read", "from", "the",
        "player's", "folder", "kept", "aside", "as", "sounds/Objects/default_ISpy_solved.ogg" };
    std::string text;
    for (std::size_t n = 0; text.size() < characters; ++n)
        text += (n ? " " : "") + std::string(kFillers[n % std::size(kFillers)]) + std::to_string(n);
    return text;
}

bool Inside(const MessageBoxRect& inner, const MessageBoxRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width
        && inner.y + inner.height <= outer.y + outer.height;
}

// What holds of every layout: the text area and the buttons inside the box, the buttons below the
// text and apart, no line wider than the text area.
void ExpectSound(const MessageBoxLayout& box)
{
    const MessageBoxRect whole { 0, 0, box.width, box.height };
    EXPECT_TRUE(Inside(box.text, whole));
    EXPECT_EQ(box.text.height, static_cast<int>(box.visibleLines) * box.lineHeight);
    if (box.Scrolls()) {
        EXPECT_TRUE(Inside(box.scrollBar, whole));
    }
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        EXPECT_TRUE(Inside(box.buttons[i], whole)) << "button " << i;
        EXPECT_GE(box.buttons[i].y, box.text.y + box.text.height) << "button " << i;
        if (i > 0) {
            EXPECT_GT(box.buttons[i].x, box.buttons[i - 1].x + box.buttons[i - 1].width) << "button " << i;
        }
    }
    for (const std::string& line : box.lines)
        EXPECT_LE(kFont.width(line), box.text.width) << line;
}

// Long messages are shown whole: every word in its order, wrapped to the box, the box (with room
// for its frame) on the screen; what is taller than the screen scrolls, and its last page shows
// its last line.
TEST(MessageBoxLayout, ALongTextIsLaidOutWholeOnTheScreen)
{
    struct Case {
        std::size_t characters;
        int screenWidth;
        int screenHeight;
        bool scrolls;
    };
    const Case cases[] = {
        { 400, 1024, 768, false },
        { 3000, 1024, 768, false },
        { 3000, 800, 600, false }, // widened past a comfortable measure to fit the height
        { 3000, 640, 480, true },
        { 3000, 400, 240, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.characters << " on " << c.screenWidth << "x" << c.screenHeight);
        const std::string text = Prose(c.characters);
        const MessageBoxLayout box
            = LayOutMessageBox(text, { "Abort", "Retry", "Ignore" }, kFont, c.screenWidth, c.screenHeight);
        ExpectSound(box);
        std::string shown;
        for (const std::string& line : box.lines)
            shown += line + "\n";
        EXPECT_EQ(Words(shown), Words(text));
        // 32 pixels of screen kept free on each side, and a title bar's more above.
        EXPECT_LE(box.width, c.screenWidth - 64);
        EXPECT_LE(box.height, c.screenHeight - 96);
        EXPECT_EQ(box.Scrolls(), c.scrolls);
        EXPECT_EQ(box.scrollBar.width > 0, c.scrolls);
        if (c.scrolls) {
            EXPECT_GE(box.visibleLines, 1u);
            const std::size_t last = box.Scrolled(0, 1'000'000);
            EXPECT_EQ(last + box.visibleLines, box.lines.size());
            EXPECT_EQ(box.Scrolled(last, -1'000'000), 0u);
            EXPECT_EQ(box.Scrolled(0, box.Page()), box.visibleLines - 1) << "a page keeps a line in view";
            EXPECT_EQ(box.Thumb(0).y, box.scrollBar.y);
            EXPECT_EQ(box.Thumb(last).y + box.Thumb(last).height, box.scrollBar.y + box.scrollBar.height);
            EXPECT_LT(box.Thumb(0).height, box.scrollBar.height);
        } else {
            EXPECT_EQ(box.visibleLines, box.lines.size());
            EXPECT_EQ(box.Scrolled(0, 5), 0u);
        }
    }
    // A short text keeps a small box: as wide as its text or its buttons, on one line.
    const MessageBoxLayout small = LayOutMessageBox("Saved.", kOk, kFont, 1024, 768);
    EXPECT_EQ(small.lines, std::vector<std::string> { "Saved." });
    EXPECT_EQ(small.width, 80 + 2 * 14);
    EXPECT_EQ(small.buttons.front().x, 14);
}

// Lines break at the ends of words and drop the spaces there; line breaks of the text and the
// spaces that indent a line are kept; a word longer than a line is broken between characters,
// never inside a UTF-8 sequence. On a 212 pixel screen the text area is 20 cells wide.
TEST(MessageBoxLayout, WrapsAtWordsAndBreaksOnlyWhatMustBe)
{
    const std::string x20(20, 'x');
    const std::string l = "\xC5\x82"; // one character, two bytes
    std::string l20;
    for (int i = 0; i < 20; ++i)
        l20 += l;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "words", "The last save of the player could not be read",
            { "The last save of the", "player could not be", "read" } },
        { "spaces at a wrap", "twenty characters ab    next", { "twenty characters ab", "next" } },
        { "a word longer than a line", "short " + x20 + x20 + "xxxxx tail end",
            { "short", x20, x20, "xxxxx tail end" } },
        { "line breaks", "first\n\n  indented line\nlast", { "first", "", "  indented line", "last" } },
        { "UTF-8 words", "The player '\xC5\x81ucja' has no save",
            { "The player '\xC5\x81ucja'", "has no save" } },
        { "a UTF-8 word longer than a line", l20 + l20 + l + l, { l20, l20, l + l } },
        { "carriage returns", "first\r\nsecond\rsame\r", { "first", "secondsame" } },
        { "tabs to the next stop of eight", "\tname\tv\n" + l + "\tx\ty",
            { "        name    v", l + "       x       y" } },
        { "a tab at a wrap", "twenty characters ab\tnext", { "twenty characters ab", "next" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageBoxLayout box = LayOutMessageBox(c.text, kOk, kFont, 212, 768);
        EXPECT_LE(box.text.width, 20 * kCell);
        EXPECT_EQ(box.lines, c.lines);
        ExpectSound(box);
    }
}

} // namespace

namespace {

// A 256 K run without a space between a carriage return and a tab, as a runaway report writes it:
// laid out whole in lines of the text area's width, each character measured once rather than the
// run's head again for every line (which took a second: bench/MessageBoxLayoutBench times it).
TEST(MessageBoxLayout, ALongRunWithoutSpacesIsMeasuredOnce)
{
    std::size_t measured = 0;
    const compat::MessageBoxFont counting { [&measured](std::string_view text) {
                                               measured += text.size();
                                               return kFont.width(text);
                                           },
        15 };
    const std::string run(256 * 1024, 'w');
    const std::string text = "Report:\r\n\t" + run + "\r\nend";
    const MessageBoxLayout box = LayOutMessageBox(text, kOk, counting, 1024, 768);
    EXPECT_LT(measured, text.size() / 8) << "a character's width is asked once, whatever its count";

    ASSERT_GE(box.lines.size(), 4u);
    EXPECT_EQ(box.lines.front(), "Report:");
    EXPECT_EQ(box.lines.back(), "end");
    const std::size_t columns = static_cast<std::size_t>(box.text.width / kCell);
    std::string joined;
    for (std::size_t i = 1; i + 1 < box.lines.size(); ++i) {
        if (i + 2 < box.lines.size()) {
            EXPECT_EQ(box.lines[i].size(), columns) << "line " << i;
        }
        joined += box.lines[i];
    }
    EXPECT_EQ(joined, std::string(8, ' ') + run);
    EXPECT_TRUE(box.Scrolls());
    ExpectSound(box);
}

} // namespace

#include "game/FrameTest.h"
#include "game/interface/TestFont.h"

#include "Game/ColoredText.h"

#include "vorn/_quodle/app/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game_testing::TestFont;
using Strings = std::vector<std::string>;

Strings ToStrings(const ColoredLines& lines)
{
    Strings out;
    for (const nstd::string& line : lines)
        out.emplace_back(line.c_str());
    return out;
}

TEST(ColoredTextTest, SplitKeepsCodesWholeAndCarriesTheColour)
{
    struct Case {
        const char* text;
        const char* separator;
        bool skipEmpty;
        bool carry;
        Strings pieces;
    };
    const Case cases[] = {
        { "a\nb\n", "\n", false, false, { "a", "b", "" } },
        { "\na\n\nb", "\n", false, false, { "", "a", "", "b" } },
        { "\na\n\nb", "\n", true, false, { "a", "b" } },
        { "a--b--", "--", false, false, { "a", "b", "" } },
        { "", "\n", false, false, {} },
        // The colour of a line runs on into the following lines until "^oldclr^".
        { "x^FF0000^y\nz^oldclr^w\nv", "\n", false, true, { "x^FF0000^y", "^FF0000^z^oldclr^w", "v" } },
        // A code is recognised by its place alone and taken whole, separator and all.
        { "^AB\nCDE^x", "\n", false, true, { "^AB\nCDE^x" } },
        { "^AB\nCDE^x", "\n", false, false, { "^AB", "CDE^x" } },
        { "a^^\nb", "\n", false, true, { "a^^", "b" } },
        // A "^" too near the end for a code is a character.
        { "ab^c\nd", "\n", false, true, { "ab^c", "d" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToStrings(SplitColoredText(c.text, c.separator, c.skipEmpty, c.carry)), c.pieces) << c.text;
}

TEST(ColoredTextTest, MeasureLeavesTheCodesOut)
{
    TestFont font;
    font.kerning[{ 'A', 'V' }] = -2;
    const std::pair<const char*, int> cases[] = {
        { "AV", 10 },
        { "A^^B", 18 },
        // Kerning reaches across a code, as the drawing does.
        { "A^FF0000^V", 10 },
        { "AB^cd", 30 },
        { "^oldclr^", 0 },
        { "A B", 13 },
    };
    for (const auto& [text, width] : cases)
        EXPECT_EQ(MeasureColoredText(&font, text), width) << text;
    EXPECT_EQ(MeasureColoredText(nullptr, "AB"), 0);
}

struct LayoutCase {
    const char* text;
    float width;
    int alignment;
    Strings lines;
};

void ExpectLayout(Quodle::Font& font, const LayoutCase& c)
{
    Quodle::TRect<int> box;
    ColoredLines lines;
    LayoutColoredText(c.text, &font, c.width, c.alignment, box, lines);
    EXPECT_EQ(ToStrings(lines), c.lines) << c.text << " at " << c.width;
}

TEST(ColoredTextTest, WrapsWordsAndCutsTheOverLongOnes)
{
    TestFont font;
    const LayoutCase cases[] = {
        // A line that takes one word keeps the space the wrap put behind it.
        { "AAA BBB CCC", 30, 0, { "AAA", "BBB ", "CCC " } },
        { "AAAAAAAAAA", 20, 0, { "AAA", "AAA", "AAA", "A" } },
        { "AAAAAA", 18, 0, { "AAA", "AAA" } },
        { "B AAAAAAAAAA B", 20, 0, { "B", "AAA", "AAA", "AAA", "A", "B" } },
        { "AA\n\nBB", 100, 0, { "AA", "", "BB" } },
        { "AA\\nBB", 0, 0, { "AA", "BB" } },
        { "AA BB", 0, 0, { "AA BB" } },
        // Characters wider than the line still make a line of their own.
        { "VVV", 5, 0, { "VVV" } },
        { "^FF0000^AAA BBB", 25, 0, { "^FF0000^AAA", "^FF0000^BBB " } },
    };
    for (const LayoutCase& c : cases)
        ExpectLayout(font, c);
}

TEST(ColoredTextTest, JustifiesToTheWidestLineByDoublingSpaces)
{
    TestFont font;
    const LayoutCase cases[] = {
        // The last line stays ragged; the others grow to the widest wrapped line (25).
        { "A B C DDDD", 30, kAlignJustified, { "A    B   C", "DDDD " } },
        { "AAAAAAAAAA", 20, kAlignJustified, { "AAA", "AAA", "AAA", "A" } },
        // An empty line between paragraphs stays empty.
        { "A B\n\nC D EEEE", 30, kAlignJustified, { "A" + std::string(13, ' ') + "B", "", "C" + std::string(13, ' ') + "D", "EEEE " } },
    };
    for (const LayoutCase& c : cases)
        ExpectLayout(font, c);

    // A space that takes no room cannot widen anything: the lines stay as they are.
    TestFont flat(0);
    ExpectLayout(flat, { "A B C DDDD", 30, kAlignJustified, { "A B C", "DDDD " } });
}

TEST(ColoredTextTest, BoxIsMeasuredAndCentredOnTheOrigin)
{
    TestFont font;
    struct Case {
        const char* text;
        float width;
        Quodle::TRect<int> box;
    };
    // A line is 13 pixels (10 + 1 + 2); the last has no spacing below it.
    const Case cases[] = {
        { "AA\nAAAA", 0, { -12, -12, 24, 24 } },
        { "AA\n", 0, { -6, -12, 12, 24 } },
        { "AAA BBB CCC", 30, { -9, -18, 19, 37 } },
    };
    for (const Case& c : cases) {
        Quodle::TRect<int> box;
        ColoredLines lines;
        LayoutColoredText(c.text, &font, c.width, 0, box, lines);
        EXPECT_EQ(box, c.box) << c.text;
    }
}

TEST(ColoredTextTest, LinesArePlacedByTheAlignment)
{
    TestFont font;
    const ColoredLines lines = SplitColoredText("AA\n^00FF00^AAAA", "\n", false, true);
    const Quodle::TRect<int> box { 100, 50, 24, 24 };
    const std::pair<int, std::vector<int>> cases[] = {
        { kAlignLeft, { 100, 100 } },
        { kAlignRight, { 112, 100 } },
        { kAlignCentre, { 106, 100 } },
        { kAlignJustified, { 100, 100 } },
    };
    for (const auto& [alignment, xs] : cases) {
        font.runs.clear();
        Quodle::Graphics g;
        g.SetFont(&font);
        DrawColoredLines(g, lines, box, alignment);
        // The lines stand one line height apart, their tops from the box's top.
        const std::vector<TestFont::Run> expected { { "AA", xs[0], 59 }, { "AAAA", xs[1], 72 } };
        EXPECT_EQ(font.runs, expected) << alignment;
    }
}

class ColoredTextFrameTest : public game_testing::FrameTest { };

TEST_F(ColoredTextFrameTest, JustifiedParagraph)
{
    const auto font = LoadTestFont();
    const nstd::string text = "AB VA BAB AVA B VV AAB ^FF6040^BA VAB A BB^oldclr^ AVAV B A BAV\\nVA ^^ AB\n\n"
                              "BBBBBBBBBBBBBBBBBBBBB AV";
    Quodle::TRect<int> box;
    ColoredLines lines;
    LayoutColoredText(text, font.get(), 100.0f, kAlignJustified, box, lines);
    box.mX = 10;
    box.mY = 8;
    const auto frame = DrawFrame(128, 128, [&](Quodle::Graphics& g) {
        g.SetColor(Zeth::Color(90, 90, 90, 255));
        g.DrawRect(box.mX - 1, box.mY - 1, box.mWidth + 2, box.mHeight + 2);
        g.SetColor(Zeth::Color(255, 255, 255, 255));
        g.SetFont(font.get());
        DrawColoredLines(g, lines, box, kAlignJustified);
    });
    EXPECT_TRUE(MatchesGolden("justified_paragraph", frame));
}

} // namespace

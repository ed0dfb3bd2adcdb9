#include "render/FontFixture.h"
#include "render/RecordingRender.h"
#include "support/LogCapture.h"

#include "vorn/_quodle/font/FontDataLoader.h"
#include "vorn/_quodle/font/ImageFont.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using Quodle::FontLayer;
using Quodle::ImageFont;
using render_test::RecordingRender;

namespace {

class ImageFontTest : public render_test::ImageFilesTest {
protected:
    boost::intrusive_ptr<ImageFont> Load(const std::string& extra = "")
    {
        render_test::WriteTestFont(mDir, extra);
        Mount();
        return new ImageFont(render_test::kFontPath, false);
    }
};

// The x of the top-left corner of every quad drawn, per layer image call.
std::vector<float> QuadLefts(const RecordingRender::Call& call)
{
    std::vector<float> lefts;
    for (std::size_t i = 0; i < call.vertices.size(); i += 4)
        lefts.push_back(call.vertices[i].x);
    return lefts;
}

// This process's resident memory in kB: "VmRSS" now, "VmHWM" at its most since the last reset.
long ResidentKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    ADD_FAILURE() << "no " << field;
    return 0;
}

} // namespace

TEST_F(ImageFontTest, DescriptorGivesMetricsWidthsAndKerning)
{
    auto font = Load();
    ASSERT_TRUE(font->HasValidData());
    EXPECT_EQ(font->mAscent, 7);
    EXPECT_EQ(font->mHeight, 10); // the shadow layer's height comes from its rectangles: 8
    EXPECT_EQ(font->mFontData->mDefaultPointSize, 12);
    EXPECT_EQ(font->mFontData->mLayers[0]->mName, "SHADOW");
    EXPECT_EQ(font->mFontData->mLayers[0]->mDefaultHeight, 8);
    EXPECT_EQ(font->mFontData->mLayers[0]->mColorMult, Zeth::Color(0, 0, 0, 128));

    EXPECT_EQ(font->StringWidth("A", -1), 6);
    EXPECT_EQ(font->StringWidth("AV", -1), 10);
    EXPECT_EQ(font->StringWidth("VA", -1), 11);
    EXPECT_EQ(font->StringWidth("AB", -1), 12);
    EXPECT_EQ(font->StringWidth("A V", -1), 16);
    EXPECT_EQ(font->StringWidth("AVAV", 2), 10);
    EXPECT_EQ(font->StringWidth("", -1), 0);
    // A character without a glyph takes no room.
    EXPECT_EQ(font->StringWidth("AxB", -1), 12);
    // Character spacing goes between characters only, kerning on top.
    font->mCharSpacing = 1;
    EXPECT_EQ(font->StringWidth("AV", -1), 11);
    EXPECT_EQ(font->StringWidth("A", -1), 6);

    auto copy = font->Duplicate();
    EXPECT_EQ(static_cast<ImageFont&>(*copy).mFontData, font->mFontData);
    EXPECT_EQ(copy->mCharSpacing, 1);
}

TEST_F(ImageFontTest, Utf8DecodingAndInvalidBytesDrawnAsQuestionMarks)
{
    auto font = Load();
    // The descriptor names its encoding, whatever the font was asked for.
    int length = 2;
    EXPECT_EQ(font->NextChar("\xC3\xA9", &length), 0xE9);
    EXPECT_EQ(length, 2);
    length = 1;
    EXPECT_EQ(font->NextChar("\xC3", &length), '?'); // a sequence cut by the end of the text
    length = 3;
    EXPECT_EQ(font->NextChar("\xFF"
                             "AB",
                  &length),
        '?');
    EXPECT_EQ(length, 1);
    EXPECT_EQ(font->StringWidth("A\xC3\xA9", -1), 12);

    RecordingRender render;
    font->DrawString(render,
        "\xFF"
        "A",
        -1, { 10, 20 });
    ASSERT_EQ(render.calls.size(), 2u); // shadow layer, then main
    const auto& main = render.calls[1];
    ASSERT_EQ(main.vertices.size(), 8u);
    EXPECT_EQ(main.code, 0x216u);
    // "?" is the fourth glyph of the image, at x 18; "A" follows 6 pixels later.
    EXPECT_EQ(vorn::TriVertex::PixelU(main.vertices[0].tex0), 18u);
    EXPECT_EQ(QuadLefts(main), (std::vector<float> { 10, 16 }));
    // The baseline is at y: the glyph's top is one ascent above it.
    EXPECT_EQ(main.vertices[0].y, 13);
}

TEST_F(ImageFontTest, LayersDrawWithOffsetsColoursAndKerning)
{
    auto font = Load();
    RecordingRender render;
    render.SwapColor(Zeth::Color(200, 100, 50, 255));
    font->DrawString(render, "AVA x", -1, { 0, 10 });
    ASSERT_EQ(render.calls.size(), 2u);
    const auto& shadow = render.calls[0];
    const auto& main = render.calls[1];
    EXPECT_EQ(QuadLefts(main), (std::vector<float> { 0, 4, 9 }));
    EXPECT_EQ(QuadLefts(shadow), (std::vector<float> { 1, 7, 11 })); // no kerning in the shadow layer
    EXPECT_EQ(shadow.vertices[0].y, 4);
    EXPECT_EQ(main.color, Zeth::Color(200, 100, 50, 255));
    EXPECT_EQ(shadow.color, Zeth::Color(0, 0, 0, 128));
    // The render's own colour is back after drawing.
    EXPECT_EQ(render.mColor, Zeth::Color(200, 100, 50, 255));
}

TEST_F(ImageFontTest, GlyphsOutsideTheClipAreSkippedAndLongTextsDrawInBatches)
{
    auto font = Load();
    RecordingRender render;
    render.PushClip({ 0, 0, 20, 40 });
    font->DrawString(render, "BBBBBBBB", -1, { 0, 10 });
    ASSERT_EQ(render.calls.size(), 2u);
    EXPECT_EQ(render.calls[1].vertices.size(), 4u * 4); // x 0, 6, 12 and 18 reach into 20 pixels
    render.PopClip();

    render.calls.clear();
    font->DrawString(render, std::string(150, 'A').c_str(), -1, { 0, 10 });
    // Both layers' 300 quads go out in batches of at most 200 glyphs.
    std::size_t quads = 0;
    for (const auto& call : render.calls) {
        EXPECT_LE(call.vertices.size(), 4u * 200);
        quads += call.vertices.size() / 4;
    }
    EXPECT_EQ(quads, 300u);
    EXPECT_GT(render.calls.size(), 2u);
}

TEST_F(ImageFontTest, LayerCommandsSetMetricsOffsetsAndColours)
{
    auto font = Load("LayerSetCharOffsets Main ('A' 'B') ((1 2) (-1 0));"
                     "LayerPointRange Main 8 16; LayerSetPointSize Main 12; LayerSetSpacing Main 1;"
                     "LayerSetAscentPadding Main 2; LayerSetLineSpacingOffset Main 3;"
                     "LayerSetColorAdd Main (1 2 3 4);");
    ASSERT_TRUE(font->HasValidData());
    const FontLayer& main = *font->mFontData->mLayers[1];
    EXPECT_EQ(main.mMinPointSize, 8);
    EXPECT_EQ(main.mMaxPointSize, 16);
    EXPECT_EQ(main.mPointSize, 12);
    EXPECT_EQ(main.mAscentPadding, 2);
    EXPECT_EQ(main.mLineSpacingOffset, 3);
    EXPECT_EQ(main.mColorAdd, Zeth::Color(1, 2, 3, 4));
    EXPECT_EQ(main.FindGlyph('A').offsetX, 1);
    EXPECT_EQ(main.FindGlyph('A').offsetY, 2);
    EXPECT_EQ(main.FindGlyph('B').offsetX, -1);
    // The layer's spacing goes between characters, like the font's own.
    EXPECT_EQ(font->StringWidth("AB", -1), 13);

    RecordingRender render;
    render.SwapColor(Zeth::Color(100, 100, 100, 100));
    font->DrawString(render, "AB", -1, { 0, 10 });
    ASSERT_EQ(render.calls.size(), 2u);
    const auto& drawn = render.calls[1];
    // Glyph offsets move the quads; the pen itself moves by advance and kerning only.
    EXPECT_EQ(QuadLefts(drawn), (std::vector<float> { 1, 5 }));
    EXPECT_EQ(drawn.vertices[0].y, 10 - 7 + 2);
    EXPECT_EQ(drawn.color, Zeth::Color(101, 102, 103, 104));
}

TEST_F(ImageFontTest, BrokenDescriptorsLeaveAFontThatDrawsNothingAndLogWhy)
{
    // Each extra command is appended to the last line (20) of the test font.
    const struct {
        const char* extra;
        const char* reason;
    } cases[] = {
        { "Define H 10; LayerSetHeight Main H;", "Invalid Parameters Format" }, // numbers are read as written
        { "LayerSetImageMap Main ('B') ((44 0 5 8));", "Image rectangle out of bounds" }, // beyond the image
        { "LayerSetCharWidths Main ('A' 'B') (1);", "Size Mismatch" }, // sizes differ
        { "LayerSetHeight Nowhere 3;", "Undefined Layer" }, { "CreateLayer MAIN;", "Layer Already Exists" },
        { "CreateLayerFrom Other Main;", "Unlnown Command" },
        { "Encoding latin1;", "Invalid Parameters Format" },
        { "LayerSetImage Main 'missing.png';", "Failed to Load Image" },
        { "LayerSetKerningPairs Main ('ABC') (1);", "Invalid Parameters Format" },
        { "LayerSetOffset Main 'x';", "Invalid Parameters Format" },
        { "CreateLayer Bare; LayerSetImageMap Bare ('A') ((0 0 1 1));",
            "Layer image not set" }, // no image to map yet
    };
    for (const auto& c : cases) {
        testing_support::LogCapture log;
        auto font = Load(c.extra);
        EXPECT_FALSE(font->HasValidData()) << c.extra;
        EXPECT_EQ(font->StringWidth("AB", -1), 0) << c.extra;
        RecordingRender render;
        font->DrawString(render, "AB", -1, { 0, 0 });
        EXPECT_TRUE(render.calls.empty()) << c.extra;
        const std::string expected = std::string("Font fonts/test.txt: ") + c.reason + " on Line 20";
        EXPECT_NE(log.Text().find(expected), std::string::npos) << c.extra << "\n" << log.Text();
    }
}

// A descriptor of ten million characters in one command (40 MB) is refused by its size before a byte
// of it is read: the report names the file, and the load takes little memory. (The parser's own
// bounds, for a descriptor that comes by other ways, are the descriptor parser's tests.)
TEST_F(ImageFontTest, AHugeDescriptorIsRefusedByItsSizeUnread)
{
    {
        std::string huge = "LayerSetCharWidths Main (";
        for (int i = 0; i < 10000000; ++i)
            huge += "'A' ";
        render_test::WriteTestFont(mDir, huge + ") (1);");
    }
    Mount();
    testing_support::LogCapture log;
    std::ofstream peak("/proc/self/clear_refs");
    peak << "5" << std::flush; // the peak is counted afresh from here
    ASSERT_TRUE(peak.good());
    const long before = ResidentKb("VmRSS");
    boost::intrusive_ptr<ImageFont> font = new ImageFont(render_test::kFontPath, false);
    EXPECT_LT(ResidentKb("VmHWM") - before, 100 * 1024);
    EXPECT_FALSE(font->HasValidData());
    EXPECT_NE(log.Text().find("fonts/test.txt: the descriptor is refused for its size (40000663 bytes"),
        std::string::npos)
        << log.Text().substr(0, 2000);
}

TEST(FontLayerLookup, BucketsSearchedLinearlyOrBinaryFindTheSameGlyphs)
{
    // Below 64 a character is its own hash: 0, 4, 8 ... all share bucket 0 of 4 buckets.
    for (int count : { 4, 5, 9 }) {
        Quodle::FontLayer layer(nullptr, "L");
        for (int i = 0; i < count; ++i)
            layer.GlyphFor(i * 4).advance = 100 + i;
        layer.GlyphFor(0x1F600).advance = 7; // beyond 16 bits
        layer.GlyphFor(0x1F600 + 4).advance = 8;
        layer.AddKerningPair(8, 4, -3);
        layer.AddKerningPair(8, 0, 2);
        layer.AddKerningPair(0x1F600, 0x1F604, -1);
        layer.Prepare();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(layer.FindGlyph(i * 4).advance, 100 + i) << count;
        EXPECT_EQ(layer.FindGlyph(0x1F600).advance, 7);
        EXPECT_EQ(layer.FindGlyph(0x1F604).advance, 8);
        EXPECT_EQ(layer.FindGlyph(1).advance, 0);
        EXPECT_EQ(layer.FindGlyph(count * 4).advance, 0);
        EXPECT_EQ(layer.Kerning(layer.FindGlyph(8), 4), -3);
        EXPECT_EQ(layer.Kerning(layer.FindGlyph(8), 0), 2);
        EXPECT_EQ(layer.Kerning(layer.FindGlyph(8), 12), 0);
        EXPECT_EQ(layer.Kerning(layer.FindGlyph(4), 8), 0);
        EXPECT_EQ(layer.Kerning(layer.FindGlyph(0x1F600), 0x1F604), -1);
    }
}

/*
 * Checks the drawing context in two ways: against a recording render, whose calls, colours,
 * translations and clips are read back as numbers, and against a render device, whose finished
 * frame is compared with a golden picture. The text tests write and mount the small test font
 * before loading it. Their expected numbers follow from its metrics: 6 per letter, 4 per space, 10
 * per line, -2 for the pair AV and -1 for VA.
 */
#include "render/FontFixture.h"
#include "render/RecordingRender.h"
#include "render/RenderDeviceFixture.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Quodle::Graphics;
using render_test::RecordingRender;

namespace {

const Zeth::Color kWhite(255, 255, 255, 255);

class GraphicsTextTest : public render_test::ImageFilesTest {
protected:
    void SetUp() override
    {
        // The order matters: the font files must exist and their directory be mounted before
        // ImageFont looks up its path.
        ImageFilesTest::SetUp();
        render_test::WriteTestFont(mDir);
        Mount();
        mFont = new Quodle::ImageFont(render_test::kFontPath, false);
        ASSERT_TRUE(mFont->HasValidData());
    }

    // The main layer's glyphs as drawn: x of each quad, its glyph's image column / 6 and the colour.
    struct Glyph {
        float x;
        float y;
        unsigned glyph;
        Zeth::Color color;
        bool operator==(const Glyph&) const = default;
    };
    // Relies on each run of text being recorded as two calls, the shadow and then the main layer,
    // so the odd indices are the main ones. The first of a quad's four vertices gives its
    // position, with only the translation of the transform added. An image column of 12 gives
    // glyph 2, V. Other drawing recorded in between would upset the pairing.
    std::vector<Glyph> MainGlyphs(const RecordingRender& render) const
    {
        std::vector<Glyph> glyphs;
        for (std::size_t i = 1; i < render.calls.size(); i += 2) {
            const auto& call = render.calls[i];
            for (std::size_t v = 0; v < call.vertices.size(); v += 4) {
                const auto& corner = call.vertices[v];
                glyphs.push_back({ corner.x + call.transform.mTx, corner.y + call.transform.mTy,
                    vorn::TriVertex::PixelU(corner.tex0) / 6, call.color });
            }
        }
        return glyphs;
    }

    boost::intrusive_ptr<Quodle::ImageFont> mFont;
};

// Glyph numbers of the test font's image.
enum : unsigned { A = 0, B = 1, V = 2, Question = 3, Caret = 4 };

} // namespace

TEST(GraphicsContext, ChildrenNestClipsAndTranslations)
{
    RecordingRender render;
    Graphics root(&render);
    EXPECT_EQ(root.Clip(), (Quodle::TRect<int> { 0, 0, 1024, 768 }));
    root.ExchangeTranslation({ 10, 20 });
    root.ClipRect({ 5, 5, 100, 100 });
    {
        Graphics child(root);
        EXPECT_EQ(root.ChildCount(), 1);
        // The child sees the root's clip from its own origin, which the root's translation moved:
        // 5 - 10 = -5 and 5 - 20 = -15, with the size unchanged.
        EXPECT_EQ(child.Clip(), (Quodle::TRect<int> { -5, -15, 100, 100 }));
        child.ClipRect({ 0, 0, 50, 50 });
        // In x this covers -100 to -70 and misses the starting clip, so the width becomes 0. In y
        // it spans that clip, which keeps -15 and 100; cutting the first clip instead would have
        // left 0 and 50.
        child.ClipRect({ -100, -100, 30, 300 });
        // The second clip is taken with the clip the child started with, not with the first.
        EXPECT_EQ(child.Clip(), (Quodle::TRect<int> { -5, -15, 0, 100 }));
        // An empty clip is not final: the next one is again taken with the starting clip, so
        // drawing works once more.
        child.ClipRect({ 0, 0, 50, 50 });
        child.ExchangeTranslation({ 1, 2 });
        child.SetColor(Zeth::Color(10, 20, 30, 255));
        child.FillRect(0, 0, 4, 4);
        EXPECT_TRUE(root.IsApplied());
        ASSERT_EQ(render.calls.size(), 1u);
        EXPECT_EQ(render.calls[0].code, 0x56u);
        EXPECT_EQ(render.calls[0].color, Zeth::Color(10, 20, 30, 255));
        // The translations add up along the chain: 10 + 1 and 20 + 2. The clip below gets only the
        // root's 10 and 20, as it does not move with the child's own translation.
        EXPECT_EQ(render.calls[0].transform.mTx, 11);
        EXPECT_EQ(render.calls[0].transform.mTy, 22);
        EXPECT_EQ(render.TopState()->clip, (Quodle::TRect<int> { 10, 20, 50, 50 }));
        // The render's own colour is back after the call.
        EXPECT_EQ(render.mColor, kWhite);
    }
    EXPECT_EQ(root.ChildCount(), 0);
    // Drawing through the child applied the root too, and the root stays applied after the child
    // is gone, so its state has to be taken off before the index is back at 0.
    root.Unapply();
    EXPECT_EQ(render.StateIndex(), 0); // the recording render's own screen clip
}

TEST(GraphicsContext, TransparentOrClippedAwayDrawsNothing)
{
    RecordingRender render;
    Graphics g(&render);
    g.SetColor(Zeth::Color(255, 255, 255, 0));
    g.FillRect(0, 0, 5, 5);
    g.DrawRect(0, 0, 5, 5);
    g.DrawLine(0, 0, 5, 5);
    EXPECT_TRUE(render.calls.empty());
    g.SetColor(kWhite);
    g.DrawRect(0, 0, 5, 5);
    g.DrawLine(0, 0, 5, 5);
    ASSERT_EQ(render.calls.size(), 2u);
    EXPECT_EQ(render.calls[0].vertices.size(), 5u);
    EXPECT_EQ(render.calls[1].code, 0x51u);
    // Starts right of the 1024 pixel wide screen clip, so nothing is left to draw in and the count
    // stays at 2.
    g.ClipRect({ 2000, 0, 10, 10 });
    g.FillRect(0, 0, 5, 5);
    EXPECT_EQ(render.calls.size(), 2u);
    // Without a render, a context draws into the null render.
    Graphics headless;
    headless.FillRect(0, 0, 5, 5);
}

TEST_F(GraphicsTextTest, ColourCodesCaretsAndTabs)
{
    RecordingRender render;
    Graphics g(&render);
    g.SetFont(mFont.get());
    g.SetColor(Zeth::Color(255, 255, 255, 128));
    // Six glyphs are drawn: A, B, A, V, B and one caret for the doubled one. That makes 6 * 6 =
    // 36, less 2 for AV, so 34.
    const char* text = "AB^FF0000^AV^oldclr^B^^";
    // The codes take no room; kerning works across them.
    int used = -1;
    EXPECT_EQ(
        g.WriteLine(text, -1, { 0, 20 }, kWhite, Graphics::kMeasureOnly | Graphics::kLineBaseline, &used),
        34);
    EXPECT_EQ(used, static_cast<int>(std::strlen(text)));

    EXPECT_EQ(
        g.WriteLine(text, -1, { 0, 20 }, Zeth::Color(0, 255, 255, 255), 1 | Graphics::kLineBaseline, nullptr),
        34);
    // The line's colour and the colour codes set only red, green and blue here; the alpha of 128
    // comes from the context's colour, in the coloured run as well.
    const Zeth::Color start(0, 255, 255, 128);
    const Zeth::Color red(255, 0, 0, 128);
    // On the baseline flag y is 20 less the ascent of 7. The V starts at 16 instead of 18 because
    // of the kerning, and what follows moves with it.
    const std::vector<Glyph> expected {
        { 0, 13, A, start },
        { 6, 13, B, start },
        { 12, 13, A, red },
        { 18 - 2, 13, V, red },
        { 22, 13, B, start },
        { 28, 13, Caret, start },
    };
    EXPECT_EQ(MainGlyphs(render), expected);

    // A and B take 12 of the 28, which leaves 16 for the tab, as wide as four spaces.
    EXPECT_EQ(g.WriteLine("A^!tab^B", -1, { 0, 0 }, kWhite, Graphics::kMeasureOnly, nullptr), 28);
    EXPECT_EQ(g.WriteLine("^^", -1, { 0, 0 }, kWhite, Graphics::kMeasureOnly, nullptr), 6);
}

TEST_F(GraphicsTextTest, IncompleteOrUnknownCodesAreDrawnAsTheyAreWithinTheText)
{
    RecordingRender render;
    Graphics g(&render);
    g.SetFont(mFont.get());
    // Each text sits in a block of exactly its size, so reading past it is caught.
    struct Case {
        std::string text;
        long carets;
    };
    // The fourth character group, zzzzzz, is closed by a caret but is not a hexadecimal colour, so
    // both of its carets are drawn. The other texts end before their code is complete.
    for (const Case& c : { Case { "AB^FF", 1 }, Case { "AB^", 1 }, Case { "A^zzzzzz^B", 2 },
             Case { "A^!ta", 1 }, Case { "A^oldclr", 1 } }) {
        const std::string& text = c.text;
        std::vector<char> exact(text.begin(), text.end());
        // The render is shared by the cases, so carets left from the previous one would be counted
        // again.
        render.calls.clear();
        const int width = g.WriteLine(exact.data(), static_cast<int>(exact.size()), { 0, 20 }, kWhite,
            1 | Graphics::kLineBaseline, nullptr);
        std::vector<unsigned> glyphs;
        for (const Glyph& glyph : MainGlyphs(render))
            glyphs.push_back(glyph.glyph);
        EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), Caret), c.carets) << text;
        EXPECT_EQ(width, mFont->StringWidth(text.c_str(), -1)) << text;
    }
}

TEST_F(GraphicsTextTest, BlocksWrapAtSpacesAndKeepLongWordsWhole)
{
    RecordingRender render;
    Graphics g(&render);
    g.SetFont(mFont.get());
    // Four lines of 10 give the height of 40: the long word, B, AB and the V after the endl code.
    // The width of 36 is that of the long word, beyond the limit of 20.
    Quodle::TRect<int> out;
    // "AAAAAA" is wider than 20 pixels: it stays whole on its own line.
    g.DrawStringWithTransform(
        out, "AAAAAA B\nAB^!endl^V", -1, { 0, 0 }, kWhite, 5 | Graphics::kMeasureOnly, 20, Transform2D(), -1);
    EXPECT_EQ(out, (Quodle::TRect<int> { 0, 0, 36, 40 }));
    EXPECT_TRUE(render.calls.empty());

    // Centred on y: the block's offset moves it up by half its height less one line.
    g.DrawStringWithTransform(out, "AB\nAB\nAB", -1, { 0, 0 }, kWhite, 1, -1, Transform2D(), 12);
    EXPECT_EQ(out, (Quodle::TRect<int> { 0, -12, 12, 36 }));
}

TEST_F(GraphicsTextTest, JustifiedTextAlignsEachLine)
{
    struct Case {
        int justification;
        std::vector<float> lefts; // of the two lines' first glyphs
    };
    const Case cases[] = {
        { 0, { 106, 114 } },
        { 1, { 112, 128 } },
        { 2, { 100, 100 } },
        { 7, { 100, 100 } },
    };
    for (const Case& c : cases) {
        RecordingRender render;
        Graphics g(&render);
        g.SetFont(mFont.get());
        g.SetColor(Zeth::Color(255, 0, 0, 255));
        EXPECT_EQ(g.WriteStringJustified({ 100, 50, 40, 100 }, "AB AB AB", -1, c.justification), 20);
        const auto glyphs = MainGlyphs(render);
        ASSERT_EQ(glyphs.size(), 6u);
        // Spaces add no quad, so the first line holds glyphs 0 to 3 and the second starts at glyph
        // 4.
        EXPECT_EQ((std::vector<float> { glyphs[0].x, glyphs[4].x }), c.lefts) << c.justification;
        EXPECT_EQ(glyphs[0].y, 50); // the block's top
        EXPECT_EQ(glyphs[4].y, 60);
        EXPECT_EQ(glyphs[0].color, Zeth::Color(255, 0, 0, 255));
        EXPECT_EQ(g.GetColor(), Zeth::Color(255, 0, 0, 255));
    }
}

namespace {

// Mounts the test font for a fixture that draws on a device. The mount table is shared state
// outside the fixture, so TearDown has to destroy it, after the device is down. The directory is a
// member and therefore outlives both steps.
class GraphicsGoldenTest : public render_test::RenderDeviceTest {
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        render_test::WriteTestFont(mDir);
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountDirFolder(mDir.path().c_str()));
    }
    void TearDown() override
    {
        RenderDeviceTest::TearDown();
        vorn::vfs::DestroyMountTable();
    }
    testing_support::TempDir mDir;
};

} // namespace

TEST_F(GraphicsGoldenTest, WrappedColouredJustifiedText)
{
    MakeDevice(96, 64);
    boost::intrusive_ptr<Quodle::ImageFont> font(new Quodle::ImageFont(render_test::kFontPath, false));
    ASSERT_TRUE(font->HasValidData());
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF203040u));
    {
        // The block ends the contexts, the child before its parent, while the scene is still open.
        Graphics g(mRender.get());
        g.SetFont(font.get());
        g.SetColor(Zeth::Color(255, 255, 200, 255));
        // The text wraps after VA: the first line is 12 + 4 + 11 = 27 wide, and adding a space and
        // the 18 of B^A would pass 36.
        g.WriteStringJustified({ 4, 2, 36, 30 }, "AB ^40FF40^VA^oldclr^ B^^A", -1, 0);
        g.WriteStringJustified({ 36, 24, 56, 30 }, "^FF8080^AVAV^oldclr^ ABBA ^8080FF^AB", -1, 1);
        Graphics child(g);
        child.ExchangeTranslation({ 0, 54 });
        // The clip is in the context's coordinates before its own translation.
        child.ClipRect({ 0, 54, 40, 10 });
        // The line is 72 - 9 = 63 wide with its kerning and runs from 2 to 65, so the clip cuts it
        // at x 40.
        child.WriteStringJustified({ 2, 0, 90, 10 }, "BAVABAVABAVA", -1, 2);
    }
    mRender->EndScene(nullptr);
    EXPECT_TRUE(render_test::MatchesGolden("text_wrapped_coloured_justified", LastFrame()));
    EXPECT_TRUE(mBoxes.boxes().empty());
}

TEST(GraphicsContext, ImagesDrawOnlyWhatLiesInsideThem)
{
    RecordingRender render;
    Graphics g(&render);
    auto image = render_test::MakeImage(8, 4, [](int, int) { return 0xFFFFFFFFu; });
    // Makes the cells 4 pixels wide, so the checks below can tell a cell from the whole image.
    image->mCols = 2;
    g.DrawImageRect(image.get(), 10, 10, { 4, 0, 5, 4 }, false); // one column too wide
    EXPECT_TRUE(render.calls.empty());
    g.DrawImageRect(image.get(), 10, 10, { 4, 0, 4, 4 }, true);
    ASSERT_EQ(render.calls.size(), 1u);
    // Centring takes half the source size off the position: 10 - 4 / 2 = 8 on both axes.
    EXPECT_EQ(render.calls[0].vertices[0].x, 8);
    EXPECT_EQ(render.calls[0].vertices[0].y, 8);
    EXPECT_EQ(vorn::TriVertex::PixelU(render.calls[0].vertices[0].tex0), 4u);
    // Without an animation the whole image is drawn, grid or not.
    g.DrawImage(image.get(), 0, 0, false);
    ASSERT_EQ(render.calls.size(), 2u);
    EXPECT_EQ(render.calls[1].vertices[2].x, 8);
    g.DrawImageInRect(image.get(), 0, 0, 16, 8);
    ASSERT_EQ(render.calls.size(), 3u);
    // The size is reached by scaling the whole image, 16 / 8 = 2; going by one cell would give 4.
    EXPECT_EQ(render.calls[2].transform.mA, 2);
}

// What widgets draw in the application's own frame reaches the device: a frame run by the main
// loop over a small widget tree, read back from the presented picture.

#include "gui/StubFont.h"
#include "render/FontFixture.h"
#include "render/RenderDeviceFixture.h"
#include "shell/HeadlessApp.h"
#include "support/TestClock.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Debug.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/render/TextureManager.h"

#include <gtest/gtest.h>

namespace {

using render_test::SameColor;

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// Draws a red rectangle, a blue image and "AB" in the context's own font (the frame's).
class PaintingWidget : public Quodle::Widget {
public:
    // The image is kept as a bare pointer, so the test that makes it has to hold it for as long as
    // the widget may be drawn.
    explicit PaintingWidget(Quodle::Image* image)
        : mImage(image)
    {
        // The tests' pixel positions follow from this place. Alone on the screen the origin is 10,
        // 20; inside a parent at 100, 100 it is 110, 120.
        Resize(10, 20, 120, 80);
    }

    void Draw(Quodle::Graphics& g) override
    {
        g.SetColor(Zeth::Color(kRed));
        g.FillRect(0, 0, 40, 30);
        g.SetColor(Zeth::Color(0xFFFFFFFFu));
        g.DrawImage(mImage, 50, 0, false);
        // The point's y is the text's baseline, not its top: 50 below the widget's origin.
        g.DrawStringRaw("AB", { 0, 50 });
    }

private:
    Quodle::Image* mImage;
};

class AppFrameDrawTest : public render_test::ImageFilesTest {
protected:
    // The order matters. The adapter is reset and vertical sync turned off before the application
    // opens its device, and the test font is written before the directory is mounted. An earlier
    // test's picture is forgotten so that it can't be read as this one's.
    void SetUp() override
    {
        ImageFilesTest::SetUp();
        compat::d3d8::ResetAdapter();
        compat::d3d8::Adapter().waitForVSync = false;
        compat::d3d8::ForgetPresentedFrame();
        render_test::WriteTestFont(mDir);
        Mount();
        ASSERT_TRUE(app.Open());
        // Set only after Open, so the overlay's first place is worked out without a system font,
        // which the overlay test below counts on.
        app.mSysFont = new Quodle::ImageFont(render_test::kFontPath, false);
    }

    void TearDown() override
    {
        // The adapter settings outlive the fixture, so the vertical sync choice is undone here for
        // the tests that follow.
        compat::d3d8::ResetAdapter();
        ImageFilesTest::TearDown();
    }

    // The clock moves on by ms and the main loop turns once; the frame it presented.
    compat::d3d8::PresentedFrame Turn(DWORD ms)
    {
        // The time moves before the turn, so the frame is run at the new time. UpdateApp returning
        // true means that the application is not quitting.
        clock.Advance(ms);
        EXPECT_TRUE(app.UpdateApp());
        return compat::d3d8::ReadPresentedFrame();
    }

    // Declared before the application, so the test clock is in place while the application is
    // built and goes away only after it.
    testing_support::TestClock clock { 1000 };
    shell_testing::HeadlessApp app;
};

std::uint32_t At(const compat::d3d8::PresentedFrame& frame, int x, int y)
{
    // Pixels lie row by row without padding: 111, 121 in a frame 1024 wide is index 121 * 1024 +
    // 111 = 124015. There is no range check, and an x past the width would read from the next row.
    return frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
}

// How many pixels of the area are not black.
int Lit(const compat::d3d8::PresentedFrame& frame, int x, int y, int w, int h)
{
    // The mask drops alpha, so opaque black 0xFF000000 is not counted while 0xFF000001 is.
    int lit = 0;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            lit += (At(frame, column, row) & 0xFFFFFFu) != 0;
    return lit;
}

TEST_F(AppFrameDrawTest, WidgetsDrawnInTheFrameReachThePresentedPicture)
{
    // Lives until the end of the test, because the painter has only a bare pointer to it.
    const auto image = render_test::MakeImage(16, 8, [](int, int) { return kBlue; });
    boost::intrusive_ptr<Quodle::Widget> parent(new Quodle::Widget);
    parent->Resize(100, 100, 300, 200);
    boost::intrusive_ptr<Quodle::Widget> painter(new PaintingWidget(image.get()));
    parent->AddWidget(painter.get());
    Quodle::WidgetManager::Instance()->AddWidget(parent.get());

    const compat::d3d8::PresentedFrame frame = Turn(20);
    ASSERT_EQ(frame.width, 1024);
    ASSERT_EQ(frame.height, 768);
    // The painter's origin is at 110, 120 on the screen.
    EXPECT_TRUE(SameColor(At(frame, 111, 121), kRed));
    // The 40 by 30 rectangle covers x 110 to 149 and y 120 to 149. This is its last pixel, and the
    // next check is the first one diagonally outside.
    EXPECT_TRUE(SameColor(At(frame, 149, 149), kRed));
    EXPECT_TRUE(SameColor(At(frame, 150, 150), kBlack));
    EXPECT_TRUE(SameColor(At(frame, 161, 121), kBlue));
    // The 16 by 8 image starts 50 to the right of the origin, so it covers x 160 to 175 and y 120
    // to 127. Its last pixel is checked here, then the one diagonally past it.
    EXPECT_TRUE(SameColor(At(frame, 175, 127), kBlue));
    EXPECT_TRUE(SameColor(At(frame, 176, 128), kBlack));
    // Two glyphs of the test font above the baseline at y 170, and nothing beside them.
    EXPECT_GT(Lit(frame, 110, 160, 14, 12), 40);
    // The area starts at y 150, just under the rectangle and the image, and at x 130, to the right
    // of both glyphs.
    EXPECT_EQ(Lit(frame, 130, 150, 60, 30), 0);
    // The corner above and left of the parent, which starts at 100, 100.
    EXPECT_EQ(Lit(frame, 0, 0, 100, 100), 0);

    Quodle::WidgetManager::Instance()->RemoveWidget(parent.get());
}

TEST_F(AppFrameDrawTest, TheOverlayStartsBottomRightOutlinedGreenForADeveloperAndWhiteOtherwise)
{
    // Placed when the application opened, without a system font yet: the smallest box.
    const Quodle::TRect<int> box = Quodle::QuodleAppBase::sOverlayRect;
    EXPECT_EQ(box.mX + box.mWidth, 1024 - 5);
    EXPECT_EQ(box.mY + box.mHeight, 768 - 5);

    // A font that draws no glyph leaves the box alone in the picture.
    app.mSysFont = gui_testing::MakeStubFont();
    // Both switches are globals that would otherwise change later tests. A destructor puts them
    // back however the body is left.
    struct Switches {
        ~Switches()
        {
            vorn::gDrawFpsMode = 0;
            vorn::gDeveloperMode = false;
        }
    } switches;
    vorn::gDrawFpsMode = 2;
    constexpr std::uint32_t kGreen = 0xFF00FF00u;
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    const struct {
        bool developer;
        std::uint32_t outline;
        std::uint32_t other;
    } cases[] = { { true, kGreen, kWhite }, { false, kWhite, kGreen } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.developer ? "developer mode" : "player mode");
        vorn::gDeveloperMode = c.developer;
        // The mode is set before the turn, since the picture read back is the one this turn
        // presents.
        const compat::d3d8::PresentedFrame frame = Turn(20);
        int outline = 0;
        int other = 0;
        // The scan goes one pixel past the box on each side, so it finds the outline whether it
        // runs on the edge or just outside. The margin of 5 keeps it within the frame: x reaches
        // at most 1020 and y at most 764.
        for (int y = box.mY - 1; y <= box.mY + box.mHeight + 1; ++y) {
            for (int x = box.mX - 1; x <= box.mX + box.mWidth + 1; ++x) {
                outline += SameColor(At(frame, x, y), c.outline) ? 1 : 0;
                other += SameColor(At(frame, x, y), c.other) ? 1 : 0;
            }
        }
        // The top and bottom edges alone give about two widths of pixels. With no glyphs drawn,
        // the other mode's colour must not show at all.
        EXPECT_GE(outline, 2 * box.mWidth) << "the box's outline";
        EXPECT_EQ(other, 0);
    }
}

// Covers the whole screen a number of times.
class CoveringWidget : public Quodle::Widget {
public:
    explicit CoveringWidget(int layers)
        : mLayers(layers)
    {
        // The game's whole screen, so each layer drawn adds exactly one screen to the frame's
        // fill.
        Resize(0, 0, 1024, 768);
    }

    void Draw(Quodle::Graphics& g) override
    {
        g.SetColor(Zeth::Color(0xFF102030u));
        for (int i = 0; i < mLayers; ++i)
            g.FillRect(0, 0, 1024, 768);
    }

private:
    int mLayers;
};

std::string Format(const char* format, double a, double b = 0.0)
{
    char text[64];
    // A format with one conversion ignores the second value, so one helper serves both kinds of
    // text. Longer text would be cut to 63 characters.
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

TEST_F(AppFrameDrawTest, APictureOfTheScreenIsDrawnIntoAnImageAndNotPresented)
{
    const auto image = render_test::MakeImage(16, 8, [](int, int) { return kBlue; });
    boost::intrusive_ptr<Quodle::Widget> painter(new PaintingWidget(image.get()));
    Quodle::WidgetManager::Instance()->AddWidget(painter.get());
    const auto picture = render_test::MakeImage(1024, 768, [](int, int) { return 0u; });
    // The serial tells presented frames apart. It is taken before the drawing so that an unwanted
    // present would show as a change.
    const std::uint32_t presented = compat::d3d8::ReadPresentedFrame().serial;

    ASSERT_TRUE(app.DrawScreen(true, picture.get()));
    const auto* bits = static_cast<const std::uint32_t*>(picture->GetBits(true));
    // The painter sits directly on the screen here, so this is x 11, y 21, one pixel inside its
    // origin. The image begins at x 60, hence x 61 in the next check.
    EXPECT_TRUE(SameColor(bits[21 * 1024 + 11], kRed));
    EXPECT_TRUE(SameColor(bits[21 * 1024 + 61], kBlue));
    EXPECT_TRUE(SameColor(bits[300 * 1024 + 300], kBlack));
    EXPECT_EQ(compat::d3d8::ReadPresentedFrame().serial, presented);
}

TEST_F(AppFrameDrawTest, StatisticsOverlayShowsWhatTheFramesCost)
{
    const auto font = gui_testing::MakeStubFont();
    app.mSysFont = font;
    Quodle::QuodleAppBase::sOverlayRect = { 600, 700, 400, 20 };
    boost::intrusive_ptr<Quodle::Widget> cover(new CoveringWidget(6));
    Quodle::WidgetManager::Instance()->AddWidget(cover.get());
    vorn::gDrawFpsMode = 1;

    // A second and more of frames 20 ms apart: the overlay's window holds only alike frames.
    for (int i = 0; i < 60; ++i)
        Turn(20);
    // Keeps only the texts of the one frame that follows, as each frame draws all its columns
    // again.
    font->drawn.clear();
    Turn(20);
    // Switched off before the checks: a failed ASSERT leaves the test at once and would leave the
    // global on.
    vorn::gDrawFpsMode = 0;
    Quodle::WidgetManager::Instance()->RemoveWidget(cover.get());

    const vorn::Render::FrameStats& last = app.mRender->LastFrameStats();
    // Six layers give 6.0, and the 400 by 20 box adds 8000 of 786432 pixels, about 0.01.
    EXPECT_GT(last.fill, 6.0f);
    EXPECT_LT(last.fill, 6.05f) << "six screens and the overlay's box";
    ASSERT_EQ(font->drawn.size(), 4u);
    const auto& fps = font->drawn[0];
    const auto& bpf = font->drawn[1];
    const auto& fpf = font->drawn[2];
    const auto& vm = font->drawn[3];
    EXPECT_EQ(fps.text, "fps: 51") << "51 frames kept over the last second";
    EXPECT_EQ(fps.color, Zeth::Color::Lerp(Zeth::Color(0xFFFF0000u), Zeth::Color(0xFFFFFFFFu), 0.775f));
    // The overlay shows averages, but the frames it keeps are alike, so the last frame's figures
    // give the same text.
    EXPECT_EQ(bpf.text, Format(" bpf:%.1f", last.bytes / 128.0));
    EXPECT_EQ(bpf.color, Zeth::Color(0xFFFFFFFFu));
    EXPECT_EQ(fpf.text, Format(" fpf:%3.2f(%2.1f)", last.fill, last.fill));
    // The colour goes from white at a fill of 4 to nearly full red at 10. A fill of 6.01 is about
    // a third of the way.
    EXPECT_EQ(fpf.color,
        Zeth::Color::Lerp(Zeth::Color(0xFFFFFFFFu), Zeth::Color(0xFFFF0000u), (last.fill - 4.0f) * 0.1666f));
    const double megabytes = static_cast<double>(vorn::TextureManager::sTextureBytes.load()) / (1 << 20);
    char expected[64];
    // The percentage is of 256 megabytes and is cut, not rounded: 20 megabytes is 7.8 percent and
    // shows as 7, padded to two places.
    std::snprintf(expected, sizeof expected, " vm:%.1f(%2d)", megabytes, static_cast<int>(megabytes * 100 / 256));
    EXPECT_EQ(vm.text, expected);
    // The columns: at least 1/6, 2/6 and 4/6 of the box from its left edge.
    EXPECT_GE(bpf.at.mX, 600 + 400 / 6);
    // With whole-number division the three columns start no further left than x 666, 733 and 866.
    EXPECT_GE(fpf.at.mX, 600 + 2 * 400 / 6);
    EXPECT_GE(vm.at.mX, 600 + 4 * 400 / 6);
}

} // namespace

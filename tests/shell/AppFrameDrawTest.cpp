// What widgets draw in the application's own frame reaches the device: a frame run by the main
// loop over a small widget tree, read back from the presented picture.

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

#include <gtest/gtest.h>

namespace {

using render_test::SameColor;

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// Draws a red rectangle, a blue image and "AB" in the context's own font (the frame's).
class PaintingWidget : public Quodle::Widget {
public:
    explicit PaintingWidget(Quodle::Image* image)
        : mImage(image)
    {
        Resize(10, 20, 120, 80);
    }

    void Draw(Quodle::Graphics& g) override
    {
        g.SetColor(Zeth::Color(kRed));
        g.FillRect(0, 0, 40, 30);
        g.SetColor(Zeth::Color(0xFFFFFFFFu));
        g.DrawImage(mImage, 50, 0, false);
        g.DrawStringRaw("AB", { 0, 50 });
    }

private:
    Quodle::Image* mImage;
};

class AppFrameDrawTest : public render_test::ImageFilesTest {
protected:
    void SetUp() override
    {
        ImageFilesTest::SetUp();
        compat::d3d8::ResetAdapter();
        compat::d3d8::Adapter().waitForVSync = false;
        compat::d3d8::ForgetPresentedFrame();
        render_test::WriteTestFont(mDir);
        Mount();
        ASSERT_TRUE(app.Open());
        app.mSysFont = new Quodle::ImageFont(render_test::kFontPath, false);
    }

    void TearDown() override
    {
        compat::d3d8::ResetAdapter();
        ImageFilesTest::TearDown();
    }

    // The clock moves on by ms and the main loop turns once; the frame it presented.
    compat::d3d8::PresentedFrame Turn(DWORD ms)
    {
        clock.Advance(ms);
        EXPECT_TRUE(app.UpdateApp());
        return compat::d3d8::ReadPresentedFrame();
    }

    testing_support::TestClock clock { 1000 };
    shell_testing::HeadlessApp app;
};

std::uint32_t At(const compat::d3d8::PresentedFrame& frame, int x, int y)
{
    return frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
}

// How many pixels of the area are not black.
int Lit(const compat::d3d8::PresentedFrame& frame, int x, int y, int w, int h)
{
    int lit = 0;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            lit += (At(frame, column, row) & 0xFFFFFFu) != 0;
    return lit;
}

TEST_F(AppFrameDrawTest, WidgetsDrawnInTheFrameReachThePresentedPicture)
{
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
    EXPECT_TRUE(SameColor(At(frame, 149, 149), kRed));
    EXPECT_TRUE(SameColor(At(frame, 150, 150), kBlack));
    EXPECT_TRUE(SameColor(At(frame, 161, 121), kBlue));
    EXPECT_TRUE(SameColor(At(frame, 175, 127), kBlue));
    EXPECT_TRUE(SameColor(At(frame, 176, 128), kBlack));
    // Two glyphs of the test font above the baseline at y 170, and nothing beside them.
    EXPECT_GT(Lit(frame, 110, 160, 14, 12), 40);
    EXPECT_EQ(Lit(frame, 130, 150, 60, 30), 0);
    EXPECT_EQ(Lit(frame, 0, 0, 100, 100), 0);

    Quodle::WidgetManager::Instance()->RemoveWidget(parent.get());
}

} // namespace

/*
 * Draws a single frame through a device made for that call and returns the pixels it presented,
 * ready to be matched against a golden picture. The adapter settings are state shared outside the
 * fixture, so they are reset both before and after each test.
 */
#include "game/FrameTest.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"

namespace game_testing {

void FrameTest::SetUp()
{
    ImageFilesTest::SetUp();
    compat::d3d8::ResetAdapter();
    compat::d3d8::Adapter().waitForVSync = false;
    compat::d3d8::Adapter().desktop = { 1024, 768, 60, D3DFMT_X8R8G8B8 };
    // A frame left by an earlier test must not be read back as this one's.
    compat::d3d8::ForgetPresentedFrame();
}

void FrameTest::TearDown()
{
    compat::d3d8::ResetAdapter();
    ImageFilesTest::TearDown();
}

boost::intrusive_ptr<Quodle::ImageFont> FrameTest::LoadTestFont()
{
    render_test::WriteTestFont(mDir);
    Mount();
    boost::intrusive_ptr<Quodle::ImageFont> font(new Quodle::ImageFont(render_test::kFontPath, false));
    EXPECT_TRUE(font->HasValidData());
    return font;
}

testing_support::Picture FrameTest::DrawFrame(
    int width, int height, const std::function<void(Quodle::Graphics&)>& draw, std::uint32_t clear)
{
    Quodle::D3DInterface render(nullptr);
    EXPECT_EQ(render.Init(nullptr, width, height, true, nullptr), vorn::Render::RESULT_OK);
    EXPECT_TRUE(render.BeginScene(nullptr, clear));
    {
        // The context has a block of its own so that it is gone before the scene ends; the pixels
        // are read only after that.
        Quodle::Graphics g(&render);
        draw(g);
    }
    render.EndScene(nullptr);
    const compat::d3d8::PresentedFrame frame = compat::d3d8::ReadPresentedFrame();
    return { frame.width, frame.height, frame.pixels };
}

::testing::AssertionResult FrameTest::MatchesGolden(const std::string& name, const testing_support::Picture& picture)
{
    return testing_support::MatchesGolden("game/golden", name, picture, testing_support::GoldenChannels::Colour);
}

} // namespace game_testing

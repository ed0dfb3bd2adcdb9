/*
 * Draws a widget tree on the test's own device and reads the frame back.
 */
#include "game/levels/ScreenFixture.h"

#include "vorn/_quodle/app/Graphics.h"

namespace levels_test {

void ScreenTest::SetUp()
{
    RenderDeviceTest::SetUp();
    MakeDevice(1024, 768);
}

void ScreenTest::TearDown()
{
    // The widgets are removed first, so that they go while the base fixture is still set up.
    mManager.RemoveAllWidgets(false, true);
    RenderDeviceTest::TearDown();
}

testing_support::Picture ScreenTest::DrawFrame(std::uint32_t clearColor)
{
    EXPECT_TRUE(mRender->BeginScene(nullptr, clearColor));
    {
        Quodle::Graphics g(mRender.get());
        mManager.DrawScreen(g);
    }
    mRender->EndScene(nullptr);
    return LastFrame();
}

} // namespace levels_test

/*
 * Draws a level's widgets on a software device made anew for each picture and returns the
 * presented frame as pixels. SetUp settles the adapter's shared settings after the base set-up,
 * and TearDown puts them back, so that no test passes its screen on to the next.
 */
#include "game/levels/LevelPictureFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"

namespace levels_test {

void LevelPictureTest::SetUp()
{
    LevelTest::SetUp();
    compat::d3d8::ResetAdapter();
    compat::d3d8::Adapter().waitForVSync = false;
    compat::d3d8::Adapter().desktop = { 1024, 768, 60, D3DFMT_X8R8G8B8 };
    compat::d3d8::ForgetPresentedFrame();
}

void LevelPictureTest::TearDown()
{
    LevelTest::TearDown();
    compat::d3d8::ResetAdapter();
}

testing_support::Picture LevelPictureTest::Frame()
{
    Quodle::D3DInterface render(nullptr);
    EXPECT_EQ(render.Init(nullptr, 1024, 768, true, nullptr), vorn::Render::RESULT_OK);
    EXPECT_TRUE(render.BeginScene(nullptr, 0xFF000000u));
    {
        // The inner block destroys the Graphics object before EndScene, while the scene it draws
        // into is still open.
        Quodle::Graphics g(&render);
        Manager().DrawScreen(g);
    }
    render.EndScene(nullptr);
    const compat::d3d8::PresentedFrame frame = compat::d3d8::ReadPresentedFrame();
    return { frame.width, frame.height, frame.pixels };
}

std::string BoxObject(int width, int height, const char* colour)
{
    return "<Object><SceneGraph><Resources/><Group><Primitive rect=\"0 0 " + std::to_string(width) + " "
        + std::to_string(height) + "\" color=\"" + colour + "\" pos=\"0 0 0\"/></Group></SceneGraph></Object>";
}

} // namespace levels_test

/*
 * Builds a windowed device that presents into memory, fills test images and compares colours. The
 * adapter settings and the presented frame are shared by the whole process, so SetUp resets both
 * and TearDown resets the settings again. mRender stays null until MakeDevice runs, so that call
 * must come before FillRect.
 */
#include "render/RenderDeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"

#include <cstdlib>

namespace render_test {

ImagePtr MakeImage(int width, int height, const std::function<std::uint32_t(int, int)>& pixel)
{
    ImagePtr image(new Quodle::MemoryImage);
    image->SetSize(width, height, Quodle::Image::PFxRGBA);
    auto* bits = static_cast<std::uint32_t*>(image->GetBits(false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = pixel(x, y);
    return image;
}

::testing::AssertionResult SameColor(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    // Shifts 0, 8 and 16 reach the three colour bytes; alpha in the top byte is skipped. With
    // tolerance 1, 0x80 matches 0x81 but not 0x82.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

void RenderDeviceTest::SetUp()
{
    compat::d3d8::ResetAdapter();
    compat::d3d8::Adapter().waitForVSync = false;
    compat::d3d8::Adapter().desktop = { 1024, 768, 60, D3DFMT_X8R8G8B8 };
    compat::d3d8::ForgetPresentedFrame();
}

void RenderDeviceTest::TearDown()
{
    // The device goes first, so it never outlives the settings it was made under.
    mRender.reset();
    compat::d3d8::ResetAdapter();
}

void RenderDeviceTest::MakeDevice(int width, int height, const vorn::PropertyBag* properties)
{
    // Assigning alone would build the new device while the old one still lives.
    mRender.reset();
    mRender = std::make_unique<Quodle::D3DInterface>(properties);
    ASSERT_EQ(mRender->Init(nullptr, width, height, true, properties), vorn::Render::RESULT_OK)
        << mRender->LastError().c_str();
}

Picture RenderDeviceTest::LastFrame() const
{
    const compat::d3d8::PresentedFrame frame = compat::d3d8::ReadPresentedFrame();
    return { frame.width, frame.height, frame.pixels };
}

void RenderDeviceTest::FillRect(float x, float y, float w, float h)
{
    vorn::TriVertex quad[4];
    quad[0].x = x;
    quad[0].y = y;
    quad[1].x = x;
    quad[1].y = y + h;
    quad[2].x = x + w;
    quad[2].y = y + h;
    quad[3].x = x + w;
    quad[3].y = y;
    mRender->DrawPrimitive(nullptr, 0x56, 4, quad);
}

} // namespace render_test

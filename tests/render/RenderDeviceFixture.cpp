#include "render/RenderDeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"

#include <png.h>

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
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesGolden(const std::string& name, const Picture& picture)
{
    const char* root = std::getenv("VORN_TEST_DATA");
    const std::string path = std::string(root ? root : ".") + "/render/golden/" + name + ".png";
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_BGRA; // the bytes of 0xAARRGGBB words in memory order
    const char* update = std::getenv("VORN_UPDATE_GOLDEN");
    if (update && *update == '1') {
        if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "written " << path;
    }
    png_image stored {};
    stored.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&stored, path.c_str()))
        return ::testing::AssertionFailure() << "no golden picture " << path;
    stored.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stored.width) * stored.height);
    if (!png_image_finish_read(&stored, nullptr, pixels.data(), 0, nullptr))
        return ::testing::AssertionFailure() << "cannot read " << path;
    if (static_cast<int>(stored.width) != picture.width || static_cast<int>(stored.height) != picture.height)
        return ::testing::AssertionFailure() << "size differs from " << path;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if ((pixels[i] & 0xFFFFFF) != (picture.pixels[i] & 0xFFFFFF))
            return ::testing::AssertionFailure()
                << "pixel (" << i % stored.width << ", " << i / stored.width << ") differs from " << path;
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
    mRender.reset();
    compat::d3d8::ResetAdapter();
}

void RenderDeviceTest::MakeDevice(int width, int height, const vorn::PropertyBag* properties)
{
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

#include "render/RenderDeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"
#include "compat/win32/WinMouse.h"
#include "compat/win32/WinWindow.h"
#include "vorn/_platform/win32dx8/TextureManagerDX8.h"
#include "vorn/misc/PropertyBag.h"
#include "vorn/render/Cursor.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

namespace render_test {

namespace {

using D3DInterfaceTest = RenderDeviceTest;
using vorn::TriVertex;

TEST_F(D3DInterfaceTest, SixteenBitDesktopIsRefused)
{
    compat::d3d8::Adapter().desktop.Format = D3DFMT_R5G6B5;
    Quodle::D3DInterface render(nullptr);
    EXPECT_EQ(render.Init(nullptr, 64, 64, true, nullptr), vorn::Render::RESULT_DISPCHANGE_FAIL);
    EXPECT_STREQ(render.LastError().c_str(), "Please set your desktop color depth to 32 bit");
    EXPECT_FALSE(render.DeviceReady());
    EXPECT_EQ(render.InitCount(), 1);
}

TEST_F(D3DInterfaceTest, TextureLimitsFromTheCapabilities)
{
    struct Case {
        DWORD reported;
        int maxWidth;
        int minWidth;
        int aspect;
    };
    const Case cases[] = { { 2048, 1024, 1, 2048 }, { 512, 512, 1, 2048 }, { 0, 64, 64, 1 } };
    for (const Case& c : cases) {
        compat::d3d8::Adapter().maxTextureWidth = c.reported;
        compat::d3d8::Adapter().maxTextureHeight = c.reported;
        Quodle::D3DInterface render(nullptr);
        const vorn::TextureLimits& limits = render.Textures().mLimits;
        EXPECT_EQ(limits.maxWidth, c.maxWidth) << c.reported;
        EXPECT_EQ(limits.maxHeight, c.maxWidth);
        EXPECT_EQ(limits.minWidth, c.minWidth);
        EXPECT_EQ(limits.maxAspectRatio, c.aspect);
        EXPECT_FALSE(limits.powerOfTwo);
    }
    compat::d3d8::Adapter().maxTextureWidth = 256;
    compat::d3d8::Adapter().maxTextureAspectRatio = 0;
    Quodle::D3DInterface render(nullptr);
    EXPECT_EQ(render.Textures().mLimits.maxAspectRatio, 1024);
}

TEST_F(D3DInterfaceTest, FullScreenFrameRateCapByAdapter)
{
    // The adapter's key is "564E:8".
    struct Case {
        const char* cap25;
        const char* cap20;
        int cap;
    };
    const Case cases[] = { { "", "1002:4E50 564E:8", 20 }, { "564E:8", "", 25 }, { "564E:8", "564E:8", 20 },
        { "10DE:8", "", 0 } };
    for (const Case& c : cases) {
        vorn::PropertyBag props;
        props["Render.25FSFpsByDevice"] = nstd::string(c.cap25);
        props["Render.20FSFpsByDevice"] = nstd::string(c.cap20);
        props["Render.VSync"] = false;
        Quodle::D3DInterface render(&props);
        EXPECT_EQ(render.FullScreenFpsCap(), c.cap) << c.cap25 << " / " << c.cap20;
        ASSERT_EQ(render.Init(nullptr, 1024, 768, false, &props), vorn::Render::RESULT_OK);
        EXPECT_EQ(render.FramePeriod(), c.cap ? 1000 / c.cap : 10);
        EXPECT_EQ(render.PresentParameters().FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
        EXPECT_FALSE(render.PresentParameters().Windowed);
    }
}

TEST_F(D3DInterfaceTest, FullScreenOnAnotherAspectIsLetterboxed)
{
    compat::d3d8::Adapter().desktop = { 320, 256, 60, D3DFMT_X8R8G8B8 };
    Quodle::D3DInterface render(nullptr);
    ASSERT_EQ(render.Init(nullptr, 256, 192, false, nullptr), vorn::Render::RESULT_OK);
    // The scene is drawn at the game's size; the present scales it into the letterbox.
    EXPECT_EQ(render.PresentParameters().BackBufferWidth, 256u);
    EXPECT_EQ(render.DisplayModeInUse().width, 320);
    render.UpdateViewport(true);
    EXPECT_EQ(render.PresentedViewport(), (vorn::Render::Rect { 0, 8, 320, 240 }));
    render.SetPresentRects({ 0, 0, 256, 192 }, render.PresentedViewport());
    ASSERT_TRUE(render.BeginScene(nullptr, 0xFF000000u));
    vorn::TriVertex quad[4];
    vorn::Render::MakeImageQuad({ 0, 0, 256, 96 }, quad, false, {});
    render.DrawPrimitive(nullptr, 0x56, 4, quad);
    render.EndScene(nullptr);
    const Picture frame = LastFrame();
    ASSERT_EQ(frame.width, 256);
    EXPECT_TRUE(SameColor(frame.At(10, 0), 0xFFFFFFFFu));
    EXPECT_TRUE(SameColor(frame.At(255, 95), 0xFFFFFFFFu));
    EXPECT_TRUE(SameColor(frame.At(10, 96), 0xFF000000u));
}

TEST_F(D3DInterfaceTest, LostDeviceComesBackThroughInit)
{
    MakeDevice();
    ImagePtr image = MakeImage(8, 8, [](int, int) { return 0xFF00FF00u; });
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->DrawImageAt(image.get(), 0, 0, { 0, 0, 8, 8 });
    mRender->EndScene(nullptr);
    ASSERT_NE(image->mTexEntry, nullptr);

    compat::d3d8::SetDeviceLost(true);
    EXPECT_FALSE(mRender->BeginScene(nullptr, 0xFF000000u));
    compat::d3d8::SetDeviceLost(false);
    EXPECT_FALSE(mRender->BeginScene(nullptr, 0xFF000000u));
    EXPECT_FALSE(mRender->BeginScene(nullptr, 0xFF000000u));

    ASSERT_EQ(mRender->Init(nullptr, 64, 64, true, nullptr), vorn::Render::RESULT_OK);
    EXPECT_EQ(image->mTexEntry, nullptr); // every texture went with the old device
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->DrawImageAt(image.get(), 0, 0, { 0, 0, 8, 8 });
    mRender->EndScene(nullptr);
    EXPECT_TRUE(SameColor(LastFrame().At(4, 4), 0xFF00FF00u));
    EXPECT_TRUE(mBoxes.boxes().empty());
}

TEST_F(D3DInterfaceTest, BlendTable)
{
    // Destination (0x40, 0x80, 0xC0), source colour (0xFF, 0x80, 0x00) with alpha 0x80.
    const int dst[3] = { 0x40, 0x80, 0xC0 };
    const int src[3] = { 0xFF, 0x80, 0x00 };
    const double a = 128.0 / 255.0;
    const auto expect = [&](int mode, int c) {
        const double s = src[c] / 255.0;
        const double d = dst[c] / 255.0;
        double r = 0;
        switch (mode) {
        case 0:
            r = s * a + d * (1 - a);
            break;
        case 1:
            r = s * a + d;
            break;
        case 2:
            r = s * a + d * (1 - s);
            break;
        case 3:
            r = s * d;
            break;
        case 4:
            r = d * (1 - s);
            break;
        case 5:
            r = s * (1 - d);
            break;
        }
        return std::clamp(static_cast<int>(r * 255 + 0.5), 0, 255);
    };
    MakeDevice();
    for (int mode = 0; mode < 6; ++mode) {
        ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF4080C0u));
        mRender->mColor = { 0xFF, 0x80, 0x00, 0x80 };
        mRender->mDrawMode = mode;
        FillRect(0, 0, 16, 16);
        mRender->EndScene(nullptr);
        const std::uint32_t pixel = LastFrame().At(8, 8);
        const std::uint32_t expected
            = 0xFF000000u | (expect(mode, 0) << 16) | (expect(mode, 1) << 8) | expect(mode, 2);
        EXPECT_TRUE(SameColor(pixel, expected, 2)) << "mode " << mode;
        EXPECT_TRUE(SameColor(LastFrame().At(20, 20), 0xFF4080C0u)) << "mode " << mode;
    }
}

TEST_F(D3DInterfaceTest, AddModeAddsTextureAndColour)
{
    MakeDevice();
    ImagePtr image = MakeImage(8, 8, [](int, int) { return 0xFF204060u; });
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->mColor = { 0x10, 0x10, 0x10, 0xFF };
    mRender->mDrawMode = 8;
    TriVertex quad[4];
    vorn::Render::MakeImageQuad({ 0, 0, 8, 8 }, quad, false, {});
    mRender->DrawPrimitive(image.get(), 0x216, 4, quad);
    mRender->EndScene(nullptr);
    EXPECT_TRUE(SameColor(LastFrame().At(4, 4), 0xFF305070u));
}

// Two cels side by side: red and blue.
ImagePtr TwoCels()
{
    ImagePtr image = MakeImage(16, 8, [](int x, int) { return x < 8 ? 0xFFFF0000u : 0xFF0000FFu; });
    image->mCols = 2;
    return image;
}

void DrawCrossfade(vorn::Render& render, Quodle::Image* first, Quodle::Image* second, std::uint32_t weight)
{
    TriVertex quad[4];
    vorn::Render::MakeImageQuad({ 0, 0, 8, 8 }, quad, false, {});
    for (TriVertex& v : quad) {
        v.tex1 = TriVertex::PackPixel(TriVertex::PixelU(v.tex0) + 8, TriVertex::PixelV(v.tex0));
        v.color = 0xFFFFFFFFu;
    }
    vorn::Render::Params params(&render.CrossfadeMaterial(), first);
    params.SetImage(second);
    params.SetColor(Zeth::Color(weight));
    render.Draw(params, 0x606, 4, quad);
}

TEST_F(D3DInterfaceTest, CrossfadeBlendsTwoCelsByTheColourWeight)
{
    MakeDevice();
    ImagePtr image = TwoCels();
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    DrawCrossfade(*mRender, image.get(), image.get(), 0xFF404040u);
    mRender->FlushBatches();
    // The next default batch turns the second stage off again.
    FillRect(20, 0, 4, 4);
    mRender->EndScene(nullptr);
    EXPECT_TRUE(SameColor(LastFrame().At(4, 4), 0xFFBF0040u, 2));
    EXPECT_TRUE(SameColor(LastFrame().At(21, 1), 0xFFFFFFFFu));
    DWORD op = 0;
    mRender->Device()->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_TRUE(mBoxes.boxes().empty());

    ImagePtr other = TwoCels();
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    DrawCrossfade(*mRender, image.get(), other.get(), 0xFF404040u);
    mRender->EndScene(nullptr);
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    // Long expressions are shown by their end.
    EXPECT_NE(mBoxes.boxes()[0].text.find("params->mImages[0]==params->mImages[1]"), std::string::npos);
}

TEST_F(D3DInterfaceTest, FilteringFollowsTheRenderState)
{
    MakeDevice();
    ImagePtr image = MakeImage(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    DWORD filter = 0;
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->DrawImageAt(image.get(), 0, 0, { 0, 0, 8, 8 });
    mRender->FlushBatches();
    mRender->Device()->GetTextureStageState(0, D3DTSS_MAGFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
    mRender->mFiltering = false;
    mRender->DrawImageAt(image.get(), 0, 0, { 0, 0, 8, 8 });
    mRender->FlushBatches();
    mRender->Device()->GetTextureStageState(0, D3DTSS_MINFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));
    mRender->EndScene(nullptr);
}

// An image under a projective placement: the device gets each corner's 1 / w, so the columns
// narrow towards the far edge as the placement says, not as two flat triangles would.
TEST_F(D3DInterfaceTest, ProjectivePlacementIsDrawnInPerspective)
{
    MakeDevice();
    const auto column = [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x * 32) << 16; };
    ImagePtr image = MakeImage(8, 1, column);
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->mFiltering = false;
    // The unit square onto a quad whose right edge is half as tall as its left one.
    const Transform2D page = Transform2D::Scale({ 0, 0, 0 }, 1.0f / 8, 1.0f)
                                 .Multiply(Transform2D::Quad({ 4, 4 }, { 4, 44 }, { 44, 34 }, { 44, 14 }));
    mRender->PushTransform(page);
    mRender->DrawImageTransformed(image.get(), nullptr, false);
    mRender->PopTransform();
    mRender->EndScene(nullptr);
    const Picture frame = LastFrame();
    // With the left edge at depth 1 and the right one at depth 2, screen x maps to s = (x - 4) / (84 - x).
    for (int x : { 8, 15, 24, 33, 40 }) {
        const double centre = x + 0.5;
        const int expected = static_cast<int>((centre - 4.0) / (84.0 - centre) * 8);
        EXPECT_TRUE(SameColor(frame.At(x, 24), column(expected, 0))) << "column at x " << x;
    }
}

TEST_F(D3DInterfaceTest, DrawingIntoAnImageCopiesItBackOpaque)
{
    MakeDevice();
    ImagePtr target = MakeImage(16, 8, [](int, int) { return 0u; });
    ASSERT_TRUE(mRender->BeginScene(target.get(), 0x00102030u));
    EXPECT_EQ(target->mRenderStamp, 1u);
    mRender->mColor = { 0xFF, 0xFF, 0x00, 0x80 };
    FillRect(0, 0, 8, 8);
    mRender->EndScene(nullptr);
    const auto* bits = static_cast<const std::uint32_t*>(target->GetBits(true));
    EXPECT_EQ(bits[0] >> 24, 0xFFu);
    EXPECT_EQ(bits[15] >> 24, 0xFFu);
    EXPECT_TRUE(SameColor(bits[15], 0xFF102030u));
    EXPECT_TRUE(SameColor(bits[3 * 16 + 3], 0xFF878F18u, 2));
    EXPECT_EQ(compat::d3d8::ReadPresentedFrame().serial, 0u); // nothing was presented

    // Drawn on screen, the image shows what was drawn into it.
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->DrawImageAt(target.get(), 0, 0, { 0, 0, 16, 8 });
    mRender->EndScene(nullptr);
    EXPECT_TRUE(SameColor(LastFrame().At(12, 4), 0xFF102030u));
    EXPECT_TRUE(SameColor(LastFrame().At(3, 3), 0xFF878F18u, 2));
}

TEST_F(D3DInterfaceTest, RenderTargetImageIsDrawnIntoItsOwnTexture)
{
    MakeDevice();
    ImagePtr target = MakeImage(32, 16, [](int, int) { return 0u; });
    target->mFlags |= Quodle::Image::kRenderTarget;
    ASSERT_TRUE(mRender->BeginScene(target.get(), 0xFF0000FFu));
    mRender->mColor = { 0, 0xFF, 0, 0xFF };
    FillRect(0, 0, 16, 16);
    mRender->EndScene(nullptr);

    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->DrawImageAt(target.get(), 0, 0, { 0, 0, 32, 16 });
    mRender->EndScene(nullptr);
    EXPECT_TRUE(SameColor(LastFrame().At(4, 4), 0xFF00FF00u));
    EXPECT_TRUE(SameColor(LastFrame().At(20, 4), 0xFF0000FFu));
    EXPECT_TRUE(SameColor(LastFrame().At(40, 4), 0xFF000000u));
}

// A render target made while a location loads gets its textures on the loading thread, and its
// first scene draws into them; made for a device that is gone since, they are left for new ones.
TEST_F(D3DInterfaceTest, RenderTargetPreparedOnAnotherThreadIsDrawnInto)
{
    MakeDevice();
    for (const bool deviceGone : { false, true }) {
        boost::intrusive_ptr<Quodle::Image> target(new Quodle::Image);
        target->SetSize(32, 16, Quodle::Image::PFxRGBA);
        target->mFlags |= Quodle::Image::kRenderTarget;
        std::thread([&] { mRender->Textures().Prepare(*target); }).join();
        if (deviceGone) {
            mRender->Release();
            ASSERT_EQ(mRender->Init(nullptr, 64, 64, true, nullptr), vorn::Render::RESULT_OK);
        }
        ASSERT_TRUE(mRender->BeginScene(target.get(), 0xFF0000FFu));
        mRender->mColor = { 0, 0xFF, 0, 0xFF };
        FillRect(0, 0, 16, 16);
        mRender->EndScene(nullptr);
        EXPECT_FALSE(target->TakePreparedTextures()) << deviceGone;

        ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
        mRender->DrawImageAt(target.get(), 0, 0, { 0, 0, 32, 16 });
        mRender->EndScene(nullptr);
        EXPECT_TRUE(SameColor(LastFrame().At(4, 4), 0xFF00FF00u)) << deviceGone;
        EXPECT_TRUE(SameColor(LastFrame().At(20, 4), 0xFF0000FFu)) << deviceGone;
        EXPECT_TRUE(SameColor(LastFrame().At(40, 4), 0xFF000000u)) << deviceGone;
    }
}

// A picture whose pixels count their reads: pixel i is 0xFF000000 + i.
class CountingStream : public Quodle::Image::Stream {
public:
    CountingStream(int width, int height)
        : mWidth(width)
        , mHeight(height)
    {
    }
    void GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image*) override
    {
        info = { mWidth, mHeight, Quodle::Image::PFxRGBA, 100 };
    }
    bool Read(Quodle::Image*, void* bits, unsigned) override
    {
        ++reads;
        auto* pixels = static_cast<std::uint32_t*>(bits);
        for (int i = 0; i < mWidth * mHeight; ++i)
            pixels[i] = 0xFF000000u + static_cast<std::uint32_t>(i);
        return true;
    }
    std::atomic<int> reads { 0 };

private:
    int mWidth;
    int mHeight;
};

// A location's pictures get their textures on its loading thread: the first draw takes them as
// they are, reading nothing, and shows the picture, its edge tiles included. Textures made for a
// device that is gone since are not taken: the picture is decoded and uploaded anew.
TEST_F(D3DInterfaceTest, TexturesPreparedOnAnotherThreadAreTakenByTheFirstDraw)
{
    MakeDevice(64, 64);
    boost::intrusive_ptr<CountingStream> stream(new CountingStream(40, 24));
    boost::intrusive_ptr<Quodle::Image> picture(new Quodle::Image);
    picture->LoadFromStream(stream);
    const auto prepare = [&] {
        std::thread([&] {
            picture->Prefetch();
            mRender->Textures().Prepare(*picture);
        }).join();
    };
    const auto draw = [&] {
        ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF808080u));
        mRender->DrawImageAt(picture.get(), 0, 0, { 0, 0, 40, 24 });
        mRender->EndScene(nullptr);
        for (const auto& [x, y] : { std::pair { 0, 0 }, { 39, 0 }, { 5, 17 }, { 39, 23 } })
            EXPECT_TRUE(
                SameColor(LastFrame().At(x, y), 0xFF000000u + static_cast<std::uint32_t>(y * 40 + x), 0))
                << x << "," << y;
        EXPECT_TRUE(SameColor(LastFrame().At(40, 10), 0xFF808080u, 0));
    };

    prepare();
    EXPECT_EQ(stream->reads, 1);
    draw();
    EXPECT_EQ(stream->reads, 1) << "the first draw reads no pixels";

    mRender->ReleaseImageData(picture.get());
    prepare();
    EXPECT_EQ(stream->reads, 2);
    mRender->Release();
    ASSERT_EQ(mRender->Init(nullptr, 64, 64, true, nullptr), vorn::Render::RESULT_OK);
    draw();
    EXPECT_EQ(stream->reads, 3) << "made for the old device";
}

class BoxCursor : public vorn::Cursor {
public:
    void Activate() override { mActive = true; }
    void Draw(vorn::Render& render, int x, int y) override
    {
        drawnAt = { x, y };
        render.mColor = { 0xFF, 0, 0xFF, 0xFF };
        TriVertex quad[4];
        vorn::Render::MakeImageQuad({ 0, 0, 4, 4 }, quad, false, { 10, 10 });
        render.DrawPrimitive(nullptr, 0x56, 4, quad);
    }
    Quodle::TPoint<int> drawnAt { -1, -1 };
};

TEST_F(D3DInterfaceTest, CursorIsDrawnLastAtTheMousePosition)
{
    MakeDevice();
    BoxCursor cursor;
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->mColor = { 0, 0xFF, 0, 0xFF };
    FillRect(0, 0, 32, 32);
    mRender->EndScene(&cursor);
    EXPECT_EQ(cursor.drawnAt, (Quodle::TPoint<int> { -1, -1 })); // inactive: not drawn
    cursor.Activate();
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->mColor = { 0, 0xFF, 0, 0xFF };
    FillRect(0, 0, 32, 32);
    mRender->EndScene(&cursor);
    EXPECT_EQ(cursor.drawnAt, mRender->MousePosition());
    EXPECT_TRUE(SameColor(LastFrame().At(11, 11), 0xFFFF00FFu));
    EXPECT_TRUE(SameColor(LastFrame().At(20, 20), 0xFF00FF00u));
}

// A 4 x 4 box with its top-left corner at the mouse.
class BoxAtMouse : public vorn::Cursor {
public:
    void Activate() override { mActive = true; }
    void Draw(vorn::Render& render, int x, int y) override
    {
        drawnAt = { x, y };
        render.mColor = { 0xFF, 0, 0xFF, 0xFF };
        TriVertex quad[4];
        vorn::Render::MakeImageQuad({ 0, 0, 4, 4 }, quad, false, { x, y });
        render.DrawPrimitive(nullptr, 0x56, 4, quad);
    }
    Quodle::TPoint<int> drawnAt { -1, -1 };
};

class CursorPlacementTest : public D3DInterfaceTest {
protected:
    void SetUp() override
    {
        D3DInterfaceTest::SetUp();
        ASSERT_TRUE(compat::EnsureVideo());
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"__CursorPlacementTest__";
        RegisterClassExW(&wc);
    }
    void TearDown() override
    {
        mRender.reset();
        if (mWindow)
            DestroyWindow(mWindow);
        D3DInterfaceTest::TearDown();
    }
    // A window of that client size at the origin of the screen, with a 1024 x 768 game on it. A
    // framed one: a pop-up would cover the whole of SDL's offscreen display.
    void Open(int clientWidth, int clientHeight, bool windowed)
    {
        mWindow = CreateWindowExW(0, u"__CursorPlacementTest__", u"cursor", WS_CAPTION | WS_VISIBLE, 0, 0,
            clientWidth, clientHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(mWindow, nullptr);
        mRender = std::make_unique<Quodle::D3DInterface>(nullptr);
        ASSERT_EQ(mRender->Init(mWindow, 1024, 768, windowed, nullptr), vorn::Render::RESULT_OK)
            << mRender->LastError().c_str();
    }
    // Moves the mouse to a client point and draws an empty frame with the cursor.
    void DrawAt(int clientX, int clientY)
    {
        POINT at { clientX, clientY };
        ClientToScreen(mWindow, &at);
        ASSERT_TRUE(SetCursorPos(at.x, at.y));
        POINT seen {};
        ASSERT_TRUE(GetCursorPos(&seen));
        ASSERT_EQ(seen.x, at.x) << "the display does not move the mouse";
        ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
        mRender->EndScene(&mCursor);
    }

    HWND mWindow = nullptr;
    BoxAtMouse mCursor;
};

TEST_F(CursorPlacementTest, StretchedWindowCursorLandsOnTheMousesGamePoint)
{
    Open(1280, 960, true);
    // The window layer's presentation: the game-size back buffer over the whole client area.
    mRender->SetDisplaySize(1280, 960);
    mRender->SetPresentRects({ 0, 0, 1024, 768 }, { 0, 0, 1280, 960 });
    EXPECT_EQ(mRender->GameViewport(), (vorn::Render::Rect { 0, 0, 1024, 768 }))
        << "the scene fills the back buffer, never past it";
    mCursor.Activate();
    DrawAt(640, 480);
    EXPECT_EQ(mCursor.drawnAt, (Quodle::TPoint<int> { 512, 384 }));
    Picture frame = LastFrame();
    ASSERT_EQ(frame.width, 1024);
    EXPECT_TRUE(SameColor(frame.At(513, 385), 0xFFFF00FFu));
    EXPECT_TRUE(SameColor(frame.At(642, 482), 0xFF000000u)) << "not at the client point unmapped";

    // With aspect correction the game is shown in a centred part of a wider client.
    mRender->SetDisplaySize(1600, 960);
    mRender->SetPresentRects({ 0, 0, 1024, 768 }, { 160, 0, 1280, 960 });
    DrawAt(160 + 320, 240);
    EXPECT_EQ(mCursor.drawnAt, (Quodle::TPoint<int> { 256, 192 }));
    EXPECT_TRUE(SameColor(LastFrame().At(257, 193), 0xFFFF00FFu));
}

TEST_F(CursorPlacementTest, LetterboxedFullScreenCursorLandsOnTheMousesGamePoint)
{
    compat::d3d8::Adapter().desktop = { 1280, 1024, 60, D3DFMT_X8R8G8B8 };
    Open(1280, 1024, false);
    // The window layer's presentation in full screen: the letterbox, which the game-size back
    // buffer is scaled into.
    mRender->UpdateViewport(true);
    ASSERT_EQ(mRender->PresentedViewport(), (vorn::Render::Rect { 0, 32, 1280, 960 }));
    mRender->SetPresentRects({ 0, 0, 1024, 768 }, mRender->PresentedViewport());
    mCursor.Activate();
    DrawAt(640, 32 + 480);
    EXPECT_EQ(mCursor.drawnAt, (Quodle::TPoint<int> { 512, 384 }));
    Picture frame = LastFrame();
    ASSERT_EQ(frame.width, 1024);
    EXPECT_TRUE(SameColor(frame.At(513, 385), 0xFFFF00FFu));
    // On screen: the cursor's box at the mouse, scaled, and black bars above and below.
    SDL_Surface* screen = SDL_GetWindowSurface(compat::SdlWindowOf(mWindow));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->w, 1280);
    const auto shown = [&](int x, int y) {
        return static_cast<const std::uint32_t*>(screen->pixels)[y * screen->pitch / 4 + x] | 0xFF000000u;
    };
    EXPECT_TRUE(SameColor(shown(642, 514), 0xFFFF00FFu));
    EXPECT_TRUE(SameColor(shown(642, 514 - 32), 0xFF000000u)) << "not at the client point unmapped";
    EXPECT_TRUE(SameColor(shown(642, 10), 0xFF000000u)) << "the bar above is not the game";
    EXPECT_TRUE(SameColor(shown(642, 1020), 0xFF000000u)) << "nor the bar below";
}

// The wide-screen correction switched on and off on a full screen of 1920 x 1080, a picture
// stretched over the whole game each frame: the bands beside the game are black at once, not
// strips of the pictures stretched over them before, and what the game draws past its left edge (a
// sprite flying out of the picture, a turned particle, a line) shows in the game's first columns and
// never in the band beside them.
using WindowPresentTest = CursorPlacementTest;
TEST_F(WindowPresentTest, SwitchingTheWideScreenCorrectionLeavesTheBandsBlack)
{
    compat::d3d8::Adapter().desktop = { 1920, 1080, 60, D3DFMT_X8R8G8B8 };
    Open(1920, 1080, false);
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    ImagePtr sprite = MakeImage(160, 40, [](int, int) { return kWhite; });
    // The window's pixels as the device's presents made them (asked for only after a present, which
    // chooses how the window keeps them).
    SDL_Surface* screen = nullptr;
    const auto shown = [&](int x, int y) {
        return static_cast<const std::uint32_t*>(screen->pixels)[y * screen->pitch / 4 + x] | 0xFF000000u;
    };
    const auto present = [&](Quodle::Image* picture) {
        ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
        const vorn::Render::Rect whole { 0, 0, 1024, 768 };
        mRender->DrawImageRect(picture, {}, nullptr, false, &whole);
        mRender->DrawImageAt(sprite.get(), -80, 300, { 0, 0, 160, 40 });
        // A particle: a square turned by 45 degrees about a centre left of the game.
        const float half = std::sqrt(0.5f);
        mRender->PushTransform(Transform2D::Rotation({ -10, 500, 0 }, half, half));
        const vorn::Render::Rect square { 0, 0, 40, 40 };
        mRender->DrawImageTransformed(sprite.get(), &square, true);
        mRender->PopTransform();
        TriVertex line[2] {};
        line[0].x = -300;
        line[1].x = 300;
        line[0].y = line[1].y = 600;
        mRender->DrawPrimitive(nullptr, 0x51, 2, line);
        mRender->EndScene(nullptr);
        screen = SDL_GetWindowSurface(compat::SdlWindowOf(mWindow));
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->w, 1920);
    };
    // Pixels of the area that are not black.
    const auto lit = [&](int x0, int x1) {
        int count = 0;
        for (int y = 0; y < 1080; ++y)
            for (int x = x0; x < x1; ++x)
                count += shown(x, y) != 0xFF000000u;
        return count;
    };
    const struct {
        bool corrected;
        vorn::Render::Rect shownAt;
    } switches[] = { { false, { 0, 0, 1920, 1080 } }, { true, { 240, 0, 1440, 1080 } },
        { false, { 0, 0, 1920, 1080 } }, { true, { 240, 0, 1440, 1080 } } };
    std::uint32_t colour = 0xFFC08040u;
    for (const auto& mode : switches) {
        SCOPED_TRACE(mode.corrected ? "corrected" : "stretched");
        mRender->UpdateViewport(mode.corrected);
        ASSERT_EQ(mRender->PresentedViewport(), mode.shownAt);
        mRender->SetPresentRects({ 0, 0, 1024, 768 }, mRender->PresentedViewport());
        colour ^= 0x00FFFFFFu;
        ImagePtr picture = MakeImage(8, 8, [colour](int, int) { return colour; });
        present(picture.get());
        present(picture.get());
        const int left = mode.shownAt.mX;
        const int right = left + mode.shownAt.mWidth;
        EXPECT_EQ(lit(0, left), 0) << "the left band";
        EXPECT_EQ(lit(right, 1920), 0) << "the right band";
        for (const int y : { 0, 540, 1079 }) {
            EXPECT_TRUE(SameColor(shown(left, y), colour)) << "the game's first column, row " << y;
            EXPECT_TRUE(SameColor(shown(right - 1, y), colour)) << "the game's last column, row " << y;
        }
        // A row of the sprite, the particle's centre row and the line's row, on the display, in
        // the game's first columns (its columns 0 to 3).
        for (const int row : { 320, 500, 600 }) {
            const int y = (row * 1080 + 767) / 768;
            EXPECT_TRUE(SameColor(shown(left, y), kWhite)) << "what is drawn up to the edge, row " << row;
            EXPECT_TRUE(SameColor(shown(left + 7, y), kWhite)) << "row " << row;
        }
    }
}

TEST_F(D3DInterfaceTest, ColourWriteMaskAndClipRect)
{
    MakeDevice();
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->SetColorWriteMask(0, 1);
    FillRect(0, 0, 8, 8);
    mRender->SetColorWriteMask(0, 7);
    mRender->PushClip({ 20, 20, 4, 4 });
    FillRect(16, 16, 16, 16);
    mRender->PopClip();
    mRender->EndScene(nullptr);
    const Picture frame = LastFrame();
    EXPECT_TRUE(SameColor(frame.At(4, 4), 0xFFFF0000u));
    EXPECT_TRUE(SameColor(frame.At(21, 21), 0xFFFFFFFFu));
    EXPECT_TRUE(SameColor(frame.At(19, 21), 0xFF000000u));
    EXPECT_TRUE(SameColor(frame.At(24, 21), 0xFF000000u));
}

} // namespace

} // namespace render_test

// What the device presents into a real window is what reaches the X server: a screenshot of the
// window taken by ImageMagick equals the frame the device kept in memory. The probe runs under
// xvfb-run (see XvfbProbe.h).

#include "XvfbProbe.h"
#include "d3d8/DeviceFixture.h"
#include "d3d8/GoldenImage.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/D3D8.h"
#include "compat/d3d8/PresentedFrame.h"
#include "compat/win32/WinWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

using d3d8_test::kFvf;
using d3d8_test::Picture;
using d3d8_test::TLVertex;

// The same numbers size the window at CreateWindowExW, place the background corners in DrawFrame
// and are asserted as the kept frame's size. The background covers the whole window only while all
// three agree.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

LRESULT Ignore(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Empties the message queue and returns at once when nothing is left, since PeekMessageW does not
// block. RunProbe hands it to WaitFor for its waits on xdotool and import.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// Owns the vertex buffer and textures of one DrawFrame call and releases them when that call ends.
// The device is borrowed without an AddRef, so it must outlive the Scene.
class Scene {
public:
    explicit Scene(IDirect3DDevice8* device)
        : mDevice(device)
    {
        // There is room for 16 vertices, but each Quad locks from the start and writes its own
        // corners over the previous ones.
        EXPECT_EQ(mDevice->CreateVertexBuffer(
                      16 * sizeof(TLVertex), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &mVertices),
            D3D_OK);
        // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline.
        // Format and stream are bound once, and every Quad relies on both.
        mDevice->SetVertexShader(kFvf);
        mDevice->SetStreamSource(0, mVertices, sizeof(TLVertex));
    }

    ~Scene()
    {
        for (IDirect3DTexture8* texture : mTextures)
            texture->Release();
        if (mVertices)
            mVertices->Release();
    }

    IDirect3DTexture8* Texture(int size, const std::function<std::uint32_t(int, int)>& texel)
    {
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(mDevice->CreateTexture(static_cast<UINT>(size), static_cast<UINT>(size), 1, 0,
                      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < size; ++y) {
            // Rows are stepped by Pitch in bytes, because a locked row may be longer than size *
            // 4.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < size; ++x)
                row[x] = texel(x, y);
        }
        texture->UnlockRect(0);
        // The destructor holds the matching Release; the caller gets a borrowed pointer that is
        // good only while the Scene lives.
        mTextures.push_back(texture);
        return texture;
    }

    // Corners in order around the quad, drawn as a fan.
    void Quad(const std::vector<TLVertex>& corners)
    {
        BYTE* data = nullptr;
        ASSERT_EQ(mVertices->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, corners.data(), corners.size() * sizeof(TLVertex));
        mVertices->Unlock();
        // Two triangles of a fan use corners 0, 1, 2 and 0, 2, 3, so the caller has to pass
        // exactly four.
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    }

private:
    IDirect3DDevice8* mDevice;
    IDirect3DVertexBuffer8* mVertices = nullptr;
    std::vector<IDirect3DTexture8*> mTextures;
};

// Depth 0 and a reciprocal w of 1 keep colours and texture coordinates linear across the screen.
// The one u, v pair fills both coordinate sets.
TLVertex Corner(float x, float y, std::uint32_t diffuse, float u, float v)
{
    return { x, y, 0, 1, diffuse, u, v, u, v };
}

// A Gouraud background, a point-sampled checkerboard, a turned bilinear sprite with soft edges
// blended over both, and an additive veil across everything: every part of the pixel path shows.
void DrawFrame(IDirect3DDevice8* device)
{
    Scene scene(device);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // RunProbe draws several frames on one device, and each ends with additive blending on.
    // Without this reset the next opaque background would be added to the old picture instead of
    // replacing it.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, nullptr);
    scene.Quad({ Corner(0, 0, 0xff2040c0, 0, 0), Corner(kWidth, 0, 0xffc02020, 1, 0),
        Corner(kWidth, kHeight, 0xfff0f0f0, 1, 1), Corner(0, kHeight, 0xff20c040, 0, 1) });

    // Texels with an odd x + y are white; the others are a grey that brightens with x, so (2, 0)
    // is 0xff505050. A shifted or mirrored texture therefore shows up as a difference.
    device->SetTexture(0, scene.Texture(8, [](int x, int y) {
        return ((x + y) & 1) ? 0xffffffffu : 0xff303030u + 0x101010u * static_cast<std::uint32_t>(x);
    }));
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    // Direct3D 8 has pixel centres at whole coordinates, so edges at .5 fall between pixels. The
    // side of 320 pixels over 8 texels gives each texel exactly 40 pixels.
    scene.Quad({ Corner(63.5f, 95.5f, 0xffffffff, 0, 0), Corner(383.5f, 95.5f, 0xffffff00, 1, 0),
        Corner(383.5f, 415.5f, 0xff00ffff, 1, 1), Corner(63.5f, 415.5f, 0xffff00ff, 0, 1) });

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Stage 0 takes only its first alpha argument by default. Modulating lets the vertex alpha
    // count too, such as the 0xe0 at the sprite's lower corners.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTexture(0, scene.Texture(16, [](int x, int y) {
        // Doubling the coordinates puts the centre between texels 7 and 8 without fractions. At
        // (7, 7) both distances are -1 and alpha is 255 - 1 = 254; at (0, 0) both are -15 and
        // alpha is 255 - 225 = 30.
        const int dx = 2 * x - 15;
        const int dy = 2 * y - 15;
        const auto alpha = static_cast<std::uint32_t>(std::max(0, 255 - (dx * dx + dy * dy) / 2));
        return alpha << 24 | static_cast<std::uint32_t>(255 - x * 16) << 16 | 0x2000u
            | static_cast<std::uint32_t>(y * 16);
    }));
    // The square is turned by about 19 degrees and has fractional corners, so samples fall between
    // texels and the linear filter has real work to do.
    scene.Quad({ Corner(300.2f, 120.7f, 0xffffffff, 0, 0), Corner(700.9f, 260.3f, 0xffffffff, 1, 0),
        Corner(561.4f, 660.6f, 0xe0ffffff, 1, 1), Corner(160.8f, 521.1f, 0xe0ffffff, 0, 1) });

    device->SetTexture(0, nullptr);
    // The source is still scaled by its alpha but now adds to what is there. The corner 0x40ff8000
    // adds about 64 red and 32 green, and the corner with alpha 0 adds nothing.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    scene.Quad({ Corner(600, 40, 0x40ff8000, 0, 0), Corner(1000, 40, 0x2000ff80, 0, 0),
        Corner(1000, 740, 0x608040ff, 0, 0), Corner(600, 740, 0x00ffffff, 0, 0) });
}

std::size_t DistinctColours(const std::vector<std::uint32_t>& pixels)
{
    return std::unordered_set<std::uint32_t>(pixels.begin(), pixels.end()).size();
}

::testing::AssertionResult SamePicture(const Picture& screenshot, const compat::d3d8::PresentedFrame& frame)
{
    // The sizes must match before the loop, which indexes the screenshot with the frame's pixel
    // count.
    if (screenshot.width != frame.width || screenshot.height != frame.height)
        return ::testing::AssertionFailure() << "screenshot " << screenshot.width << "x" << screenshot.height
                                             << ", frame " << frame.width << "x" << frame.height;
    std::size_t differing = 0;
    std::size_t first = 0;
    // The count goes up only on a mismatch, and its old value of 0 marks the first one, whose
    // index is kept for the message.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        if (screenshot.pixels[i] != frame.pixels[i] && differing++ == 0)
            first = i;
    if (differing == 0)
        return ::testing::AssertionSuccess();
    // Through an ostringstream: the assertion's own stream forgets std::hex between insertions.
    std::ostringstream message;
    // An index becomes a position by the row width: 2050 at width 1024 is (2, 2). std::hex comes
    // after the coordinates because it sticks to all later numbers.
    message << differing << " pixels differ, first at (" << first % frame.width << ", " << first / frame.width
            << "): screen 0x" << std::hex << screenshot.pixels[first] << ", frame 0x" << frame.pixels[first];
    return ::testing::AssertionFailure() << message.str();
}

void RunProbe()
{
    ASSERT_TRUE(compat::EnsureVideo());
    ASSERT_FALSE(compat::IsHeadless()) << "the probe needs the X display";
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Ignore;
    wc.lpszClassName = u"VornPresentProbe";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    // The process id keeps the title apart from that of another run, since xdotool finds the
    // window by name alone. Plain ASCII also lets the next line widen it character by character.
    const std::string title = "VornPresent" + std::to_string(getpid());
    const std::u16string wideTitle(title.begin(), title.end());
    HWND window
        = CreateWindowExW(0, wc.lpszClassName, wideTitle.c_str(), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
            CW_USEDEFAULT, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);

    testing_support::TempDir dir;
    const std::string found = (dir / "window.txt").string();
    // With --sync xdotool itself waits until a visible window matches, and the 30 second limit
    // below bounds that wait. Its output goes to the file named by found.
    pid_t search = compat_test::Spawn(
        { "xdotool", "search", "--sync", "--onlyvisible", "--limit", "1", "--name", title }, found);
    ASSERT_GT(search, 0);
    ASSERT_EQ(compat_test::WaitFor(search, std::chrono::seconds(30), Pump), 0) << "the window never showed";
    // Going through a number drops the newline after the id, which would otherwise end up in
    // import's argument.
    const std::string xWindow = std::to_string(std::stoul(testing_support::TempDir::read(found)));

    // The frame is kept for this test to read; on a display it is kept only when asked.
    compat::d3d8::Adapter().keepPresentedFrame = true;
    // The device takes its back buffer's size and format from the window and the desktop.
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params {};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
        D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    DrawFrame(device);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // This copy is taken before keeping is switched off below and is the reference for both
    // screenshots.
    const compat::d3d8::PresentedFrame frame = compat::d3d8::ReadPresentedFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    EXPECT_GT(DistinctColours(frame.pixels), 10000u) << "a frame that a blank window could match by chance";

    const std::string shot = (dir / "shot.png").string();
    // Each call captures the window anew into the same file. The checks inside are EXPECT because
    // gtest's fatal assertions need a function that returns void, and this one returns a Picture.
    const auto screenshot = [&] {
        Picture picture;
        pid_t import = compat_test::Spawn({ "import", "-silent", "-window", xWindow, "png:" + shot });
        EXPECT_GT(import, 0);
        EXPECT_EQ(compat_test::WaitFor(import, std::chrono::seconds(30), Pump), 0) << "import failed";
        EXPECT_TRUE(d3d8_test::ReadPng(shot, picture));
        return picture;
    };
    // Xvfb's 24-bit TrueColor visual holds 8 bits per channel, so nothing is lost on the way:
    // the pixels must be equal, not merely close.
    EXPECT_TRUE(SamePicture(screenshot(), frame));

    // With no frame kept, the back buffer becomes the window's own pixels after a present, and the
    // frames after it are drawn where they are shown: the same frame shows the same.
    compat::d3d8::Adapter().keepPresentedFrame = false;
    // Two rounds are needed: the first present makes the switch, and only the second frame is
    // drawn directly into the window's pixels.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        DrawFrame(device);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    EXPECT_TRUE(SamePicture(screenshot(), frame));
    compat::d3d8::Adapter().keepPresentedFrame.reset();

    // A count of 0 shows that nothing still holds the device, including the objects each Scene
    // made. The device goes first because it keeps its own reference to d3d.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    DestroyWindow(window);
}

TEST(PresentEndToEnd, ScreenshotOfTheWindowEqualsThePresentedFrame)
{
    compat_test::RunOnVirtualDisplay(RunProbe, { "xdotool", "import" });
}

} // namespace

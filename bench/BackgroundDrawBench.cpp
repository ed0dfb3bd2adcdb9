// A frame of one opaque background drawn through the render interface as the game draws it:
// BeginScene with its clear, DrawImageAt of the whole picture (which the texture manager cuts into
// the textures the device takes), EndScene with the present, into a window of the picture's size.
// The pictures are made as the game makes them: a JPEG, a PNG without alpha and a PNG whose alpha
// is all opaque, each loaded by name from a mounted folder and decoded at its first draw, and a
// picture made in memory; at 640 x 480, 800 x 600, 1280 x 720, 1024 x 768 and 1920 x 1080.
//
// Peer: SDL2's software renderer on a window of its own, copying the same decoded pixels each
// frame: a static texture in the window's own format (so SDL2 copies it row by row), unblended,
// nearest scaling, presented. The peer does not clear: a picture that covers the window leaves
// nothing of a clear to see, and our side is asked for the clear the game asks for and must not
// pay for it.
//
// Rows with "vsync:1" run as the game ships: vertical sync on, so our present waits for the
// display's refresh (asleep, as a driver waits); the peer's renderer is asked for it too, and as
// SDL2's software renderer takes the flag and does not wait, the peer then sleeps to the next
// refresh of our device's own 60 Hz clock, as a game on SDL2 paces its frames. Both sides pay for
// waking each frame. Rows with "vsync:0" draw frame after frame.
//
// BM_BackgroundWithoutWindow: the same rows with no display behind the windows: SDL's video is
// brought up again on its dummy driver, whose window pixels only lie in memory, and our device
// keeps no presented frame, as on a display. A present then shows nothing anywhere and costs
// either side next to nothing, so that the rows weigh the copy of the picture alone, which a
// window's present can hide. They run last: the windows of the rows before are on the display's
// driver.
//
// BM_BackgroundInMainLoop: the JPEG at each size drawn by the application's own main loop, as the
// game runs it: each frame one call of UpdateApp (the window's messages, the update steps, the frame
// drawn by the application's PreDraw through the render interface, the present waiting for the
// display's refresh), vertical sync on; against the same peer with vertical sync on, which also
// takes its window's events each frame.
//
// Both sides draw one frame before the timed ones (our side uploads the picture then); after it,
// each side's window must hold the picture's pixels exactly, else the run fails. The two sides
// then draw in turn, a block of frames each, so that each runs at its own pace as a game does
// (with vertical sync on, a frame every refresh, its own last frame the one before): frames drawn
// one by one in turn would have each side draw at half the refresh rate, the other side's picture
// copied through the caches between two of its frames. Each frame is timed by the processor time
// of the thread (a wait for the display costs what waking from it costs); the first frame of a
// block, which follows the other side's block, is not counted. "ours_ms" and "sdl2_ms" are each
// side's median frame and "ratio" is ours / SDL2's, "best_ratio" the same of each side's fastest
// frame. Goal: at most 1.1 for every picture and size.

#include "BareApp.h"
#include "SdlPeer.h"
#include "compat/d3d8/AdapterSettings.h"
#include "compat/win32/WinWindow.h"
#include "tools/content/PictureRecipe.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/vfs/Vfs.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

enum Kind { kJpeg, kPngNoAlpha, kPngOpaqueAlpha, kMemory };

const char* KindName(int kind)
{
    switch (kind) {
    case kJpeg:
        return "JPEG";
    case kPngNoAlpha:
        return "PNG without alpha";
    case kPngOpaqueAlpha:
        return "PNG with all-opaque alpha";
    default:
        return "picture made in memory";
    }
}

int HeightFor(int width)
{
    switch (width) {
    case 640:
        return 480;
    case 800:
        return 600;
    case 1280:
        return 720;
    case 1920:
        return 1080;
    default:
        return 768;
    }
}

std::uint32_t PicturePixel(int x, int y, int width, int height)
{
    return 0xff000000u | static_cast<std::uint32_t>(x * 255 / width) << 16
        | static_cast<std::uint32_t>(y * 255 / height) << 8 | static_cast<std::uint32_t>((x ^ y) & 0xff);
}

constexpr int kWidths[] = { 640, 800, 1280, 1024, 1920 };

std::string PictureName(int kind, int width)
{
    return "picture" + std::to_string(kind) + "_" + std::to_string(width);
}

void WritePicture(const std::filesystem::path& folder, int kind, int width, int height)
{
    content::Surface surface = content::MakeSurface(
        width, height, kind == kPngOpaqueAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24);
    cairo_surface_flush(surface.get());
    auto* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x]
                = PicturePixel(x, y, width, height);
    cairo_surface_mark_dirty(surface.get());
    const std::string bytes
        = kind == kJpeg ? content::EncodeJpeg(surface.get(), 90) : content::EncodePng(surface.get());
    std::ofstream(folder / (PictureName(kind, width) + (kind == kJpeg ? ".jpg" : ".png")), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every picture file of the run in a folder mounted as the game's data, written before the mount,
// which lists the folder's files.
struct PictureFolder {
    PictureFolder()
        : path(std::filesystem::temp_directory_path() / ("vorn-background-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(path);
        for (const int kind : { kJpeg, kPngNoAlpha, kPngOpaqueAlpha })
            for (const int width : kWidths)
                WritePicture(path, kind, width, HeightFor(width));
        vorn::vfs::CreateMountTable();
        vorn::vfs::MountDirFolder(path.c_str());
    }
    ~PictureFolder()
    {
        vorn::vfs::DestroyMountTable();
        std::filesystem::remove_all(path);
    }

    std::filesystem::path path;
};

boost::intrusive_ptr<Quodle::Image> MakePicture(int kind, int width, int height)
{
    if (kind != kMemory) {
        static const PictureFolder folder;
        return Quodle::Image::Get(PictureName(kind, width).c_str());
    }
    boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
    image->SetSize(width, height, Quodle::Image::PFxRGBA);
    auto* bits = static_cast<std::uint32_t*>(image->GetBits(false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[static_cast<std::size_t>(y) * width + x] = PicturePixel(x, y, width, height);
    return image;
}

// The picture's pixels as its decoder gives them.
std::vector<std::uint32_t> DecodedPixels(Quodle::Image& image)
{
    std::vector<std::uint32_t> pixels;
    Quodle::Image::LockHolder holder;
    if (!image.LockBits(holder, Quodle::Image::PFxRGBA))
        return pixels;
    for (int y = 0; y < image.mHeight; ++y)
        pixels.insert(pixels.end(), holder.bits + static_cast<std::ptrdiff_t>(y) * holder.pitch,
            holder.bits + static_cast<std::ptrdiff_t>(y) * holder.pitch + image.mWidth);
    image.UnlockBits(holder);
    return pixels;
}

// Whether a window shows exactly these pixels (alpha aside: a window's alpha byte means nothing).
bool Shows(SDL_Window* window, const std::vector<std::uint32_t>& pixels, int width, int height)
{
    SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!screen || screen->w != width || screen->h != height || screen->format->BytesPerPixel != 4
        || pixels.size() != static_cast<std::size_t>(width) * height)
        return false;
    for (int y = 0; y < height; ++y) {
        const auto* row
            = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(screen->pixels)
                + static_cast<std::ptrdiff_t>(y) * screen->pitch);
        for (int x = 0; x < width; ++x)
            if (((row[x] ^ pixels[static_cast<std::size_t>(y) * width + x]) & 0xffffffu) != 0)
                return false;
    }
    return true;
}

// Our side: the render interface over our Direct3D 8 device, in a window of its own.
class OurFrame {
public:
    OurFrame(Quodle::Image& picture, int width, int height, bool vsync)
        : mPicture(picture)
        , mWidth(width)
        , mHeight(height)
    {
        compat::d3d8::ResetAdapter();
        // The render asks for vertical sync unless its properties say otherwise, as the game's do
        // not; the device's own setting turns the wait off for the other rows.
        compat::d3d8::Adapter().waitForVSync = vsync;
        // As on a display: nobody reads the presented frame back.
        compat::d3d8::Adapter().keepPresentedFrame = false;
        mWindow = bench::OpenDeviceWindow(u"__BackgroundDrawBench__", width, height);
        mReady = mWindow && mRender.Init(mWindow, width, height, true, nullptr) == vorn::Render::RESULT_OK;
    }

    ~OurFrame()
    {
        mRender.Release();
        if (mWindow)
            DestroyWindow(mWindow);
    }

    bool Ready() const { return mReady; }
    SDL_Window* Window() const { return compat::SdlWindowOf(mWindow); }

    void Draw()
    {
        mRender.BeginScene(nullptr, 0xff000000u);
        mRender.DrawImageAt(&mPicture, 0, 0, { 0, 0, mWidth, mHeight });
        mRender.EndScene(nullptr);
    }

private:
    Quodle::Image& mPicture;
    int mWidth;
    int mHeight;
    HWND mWindow = nullptr;
    Quodle::D3DInterface mRender { nullptr };
    bool mReady = false;
};

// The peer: SDL2's software renderer copying the same pixels into its window.
class SdlFrame {
public:
    SdlFrame(const std::vector<std::uint32_t>& pixels, int width, int height, bool vsync)
        : mVSync(vsync)
    {
        compat::EnsureVideo();
        // As our device asks: a plain window framebuffer, not one behind a GL renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        mWindow = SDL_CreateWindow("sdl", 0, 0, width, height, SDL_WINDOW_SHOWN);
        mRenderer = mWindow
            ? SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0))
            : nullptr;
        SDL_Surface* screen = mWindow ? SDL_GetWindowSurface(mWindow) : nullptr;
        if (mRenderer && screen)
            mPicture = bench::UploadTexture(
                mRenderer, pixels.data(), width, height, SDL_BLENDMODE_NONE, screen->format->format);
    }

    ~SdlFrame()
    {
        if (mPicture)
            SDL_DestroyTexture(mPicture);
        if (mRenderer)
            SDL_DestroyRenderer(mRenderer);
        if (mWindow)
            SDL_DestroyWindow(mWindow);
    }

    bool Ready() const { return mPicture != nullptr; }
    SDL_Window* Window() const { return mWindow; }
    // As a game's loop does: the window's events taken before each frame.
    void TakeEvents() { mTakesEvents = true; }

    void Draw()
    {
        if (mTakesEvents) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) { }
        }
        SDL_RenderCopy(mRenderer, mPicture, nullptr, nullptr);
        SDL_RenderPresent(mRenderer);
        if (mVSync)
            compat::d3d8::WaitForVerticalBlank();
    }

private:
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mPicture = nullptr;
    bool mVSync;
    bool mTakesEvents = false;
};

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Frames each side draws in a row; an iteration draws a block of each side.
constexpr int kBlockFrames = 10;

// Draws a block of frames of one side, each timed by the thread's processor time; the frames but
// the first go into frames. Returns their mean.
template <class Side> double DrawBlock(Side& side, std::vector<double>& frames)
{
    double total = 0.0;
    double last = bench::ThreadSeconds();
    for (int i = 0; i < kBlockFrames; ++i) {
        side.Draw();
        const double now = bench::ThreadSeconds();
        if (i > 0) {
            frames.push_back(now - last);
            total += now - last;
        }
        last = now;
    }
    return total / (kBlockFrames - 1);
}

// Draws a block of each side in turn for every iteration and reports the counters.
template <class Ours, class Peer> void MeasureInTurn(benchmark::State& state, Ours& ours, Peer& peer)
{
    std::vector<double> ourFrames;
    std::vector<double> peerFrames;
    for (auto _ : state) {
        state.SetIterationTime(DrawBlock(ours, ourFrames));
        DrawBlock(peer, peerFrames);
    }
    // Medians: the machine is shared, and a frame that another program's burst of memory traffic
    // met says little about either side.
    const double ourMedian = Median(ourFrames);
    const double peerMedian = Median(peerFrames);
    state.counters["ours_ms"] = ourMedian * 1000.0;
    state.counters["sdl2_ms"] = peerMedian * 1000.0;
    state.counters["ratio"] = ourMedian / peerMedian;
    // The fastest frames, which least met the rest of the machine: the two sides' own costs.
    state.counters["best_ratio"] = *std::min_element(ourFrames.begin(), ourFrames.end())
        / *std::min_element(peerFrames.begin(), peerFrames.end());
}

// The picture of that kind and size with its decoded pixels; null, with the benchmark skipped, when
// it does not load as an opaque background.
boost::intrusive_ptr<Quodle::Image> LoadBackground(
    benchmark::State& state, int kind, int width, int height, std::vector<std::uint32_t>& pixels)
{
    boost::intrusive_ptr<Quodle::Image> picture = MakePicture(kind, width, height);
    if (!picture || picture->mWidth != width || picture->mHeight != height) {
        state.SkipWithError("the picture did not load");
        return nullptr;
    }
    // Every kind reaches the render as 32-bit pixels with an alpha byte: a decoder gives a file
    // without alpha (a JPEG, an RGB PNG) an opaque one, and marks its picture so, as it marks a
    // file's own alpha. The background must come out opaque whatever its file held.
    pixels = DecodedPixels(*picture);
    if (picture->mFormat != Quodle::Image::PFxRGBA
        || !std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xff; })) {
        state.SkipWithError("the picture is not an opaque background");
        return nullptr;
    }
    return picture;
}

// Draws one untimed frame on each side (our side uploads the picture then); true when both windows
// then show the picture's pixels, else the benchmark is skipped.
template <class Ours>
bool FirstFramesShow(benchmark::State& state, Ours& ours, SdlFrame& peer,
    const std::vector<std::uint32_t>& pixels, int width, int height)
{
    if (!ours.Ready() || !peer.Ready()) {
        state.SkipWithError("no window or renderer");
        return false;
    }
    ours.Draw();
    peer.Draw();
    if (!Shows(ours.Window(), pixels, width, height) || !Shows(peer.Window(), pixels, width, height)) {
        state.SkipWithError("a window does not show the picture's pixels");
        return false;
    }
    return true;
}

void BackgroundAgainstSdl(benchmark::State& state, const char* display)
{
    const int kind = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const int height = HeightFor(width);
    const bool vsync = state.range(2) != 0;
    std::vector<std::uint32_t> pixels;
    const boost::intrusive_ptr<Quodle::Image> picture = LoadBackground(state, kind, width, height, pixels);
    if (!picture)
        return;
    OurFrame ours(*picture, width, height, vsync);
    SdlFrame peer(pixels, width, height, vsync);
    if (!FirstFramesShow(state, ours, peer, pixels, width, height))
        return;
    MeasureInTurn(state, ours, peer);
    state.SetLabel(std::string(KindName(kind)) + " " + std::to_string(width) + " x " + std::to_string(height)
        + (vsync ? ", vertical sync on" : ", vertical sync off") + display
        + " through the render interface; peer: SDL2 software renderer copying the same pixels");
}

void BM_BackgroundAgainstSdl(benchmark::State& state)
{
    BackgroundAgainstSdl(state, "");
}

// SDL's video on its dummy driver; false when it does not come up.
bool DummyVideo()
{
    const auto dummy = [] {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::strcmp(driver, "dummy") == 0;
    };
    if (dummy())
        return true;
    // Video ends only when the last of those who started it lets it go.
    while (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Above the choice EnsureVideo makes where there is no display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    return compat::EnsureVideo() && dummy();
}

void BM_BackgroundWithoutWindow(benchmark::State& state)
{
    if (!DummyVideo()) {
        state.SkipWithError("SDL's dummy video driver did not start");
        return;
    }
    BackgroundAgainstSdl(state, ", no window (SDL's dummy video driver)");
}

// Our side in the main loop: the application as the game runs it, its screen the picture's size,
// drawing the picture each frame where the game draws its screen's widgets.
class BackgroundApp : public bench::BareApp {
public:
    explicit BackgroundApp(Quodle::Image& picture)
        : mPicture(picture)
    {
    }

    // Opens the window and device at the picture's size with the game's settings (vertical sync
    // on); Ready says whether there are any.
    void Open()
    {
        compat::d3d8::ResetAdapter();
        compat::d3d8::Adapter().keepPresentedFrame = false;
        SetGameScreen({ 0, 0, mPicture.mWidth, mPicture.mHeight });
        char program[] = "bench";
        char* argv[] = { program };
        mReady = Init(1, argv) && mRender;
        // A player sits at the display: the test display never gets input, and the game stops
        // drawing once the screen saver's idle time is near (ten minutes into a run of all rows).
        // The display's idle time starts again, as a player's input would start it.
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (mReady && SDL_GetWindowWMInfo(Window(), &wm) && wm.subsystem == SDL_SYSWM_X11) {
            XResetScreenSaver(wm.info.x11.display);
            XSync(wm.info.x11.display, False);
        }
    }

    bool Ready() const { return mReady; }
    SDL_Window* Window() const { return compat::SdlWindowOf(MainWindow()); }
    void Draw() { UpdateApp(); }

    void PreDraw(Quodle::Graphics* g) override { g->DrawImage(&mPicture, 0, 0, false); }

private:
    Quodle::Image& mPicture;
    bool mReady = false;
};

void BM_BackgroundInMainLoop(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = HeightFor(width);
    std::vector<std::uint32_t> pixels;
    const boost::intrusive_ptr<Quodle::Image> picture = LoadBackground(state, kJpeg, width, height, pixels);
    if (!picture)
        return;
    BackgroundApp ours(*picture);
    ours.Open();
    SdlFrame peer(pixels, width, height, true);
    peer.TakeEvents();
    if (!FirstFramesShow(state, ours, peer, pixels, width, height))
        return;
    MeasureInTurn(state, ours, peer);
    state.SetLabel("JPEG " + std::to_string(width) + " x " + std::to_string(height)
        + " in the application's main loop, vertical sync on; peer: SDL2 software renderer copying the same "
          "pixels");
}

// A fixed count of blocks, 300 frames of each side, keeps the run short: with vertical sync on a
// frame takes a display refresh, and the iteration time of a block is one frame's, which would have
// the library draw ten times the frames it asks for.
constexpr int kBlocks = 300 / kBlockFrames;

BENCHMARK(BM_BackgroundAgainstSdl)
    ->ArgNames({ "picture", "width", "vsync" })
    ->ArgsProduct({ { kJpeg, kPngNoAlpha, kPngOpaqueAlpha, kMemory },
        { std::begin(kWidths), std::end(kWidths) }, { 1 } })
    ->Iterations(kBlocks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundAgainstSdl)
    ->ArgNames({ "picture", "width", "vsync" })
    ->ArgsProduct({ { kJpeg, kPngNoAlpha, kPngOpaqueAlpha, kMemory },
        { std::begin(kWidths), std::end(kWidths) }, { 0 } })
    ->Iterations(kBlocks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BackgroundInMainLoop)
    ->ArgName("width")
    ->Arg(640)
    ->Arg(800)
    ->Arg(1280)
    ->Arg(1024)
    ->Arg(1920)
    ->Iterations(kBlocks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Last: they take SDL's video from the display.
BENCHMARK(BM_BackgroundWithoutWindow)
    ->ArgNames({ "picture", "width", "vsync" })
    ->ArgsProduct({ { kJpeg, kPngNoAlpha, kPngOpaqueAlpha, kMemory },
        { std::begin(kWidths), std::end(kWidths) }, { 1, 0 } })
    ->Iterations(kBlocks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

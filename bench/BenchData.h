#pragma once

// Game data for the interface benchmarks, written into a temporary folder and mounted as the
// virtual file system's loose files: pictures drawn by a pixel function and saved as PNG files.

#include "support/TempDir.h"
#include "compat/d3d8/AdapterSettings.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/vfs/Vfs.h"

#include <benchmark/benchmark.h>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace bench {

class BenchData {
public:
    BenchData() { vorn::vfs::CreateMountTable(); }
    ~BenchData() { vorn::vfs::DestroyMountTable(); }
    BenchData(const BenchData&) = delete;
    BenchData& operator=(const BenchData&) = delete;

    void Write(const std::string& relative, const std::string& contents) { mDir.write(relative, contents); }
    bool Picture(const std::string& relative, int width, int height,
        const std::function<std::uint32_t(int, int)>& pixel)
    {
        boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
        image->SetSize(width, height, Quodle::Image::PFxRGBA);
        auto* bits = static_cast<std::uint32_t*>(image->GetBits(false));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bits[y * width + x] = pixel(x, y);
        mDir.write(relative, "");
        return ImageLib::SavePNG((mDir / relative).string().c_str(), image.get());
    }
    bool Mount() { return vorn::vfs::MountDirFolder(mDir.path().string().c_str()); }

private:
    testing_support::TempDir mDir;
};

// A 1024 x 768 software device presenting into memory without waiting for vertical sync; null
// when it cannot be made.
inline std::unique_ptr<Quodle::D3DInterface> ScreenDevice()
{
    compat::d3d8::ResetAdapter();
    compat::d3d8::Adapter().waitForVSync = false;
    compat::d3d8::Adapter().desktop = { 1024, 768, 60, D3DFMT_X8R8G8B8 };
    auto render = std::make_unique<Quodle::D3DInterface>(nullptr);
    if (render->Init(nullptr, 1024, 768, true, nullptr) != vorn::Render::RESULT_OK)
        return nullptr;
    return render;
}

// The data written by write and mounted, and the screen device; null, with the benchmark skipped
// for the reason, when either cannot be had.
template <class Write>
std::unique_ptr<Quodle::D3DInterface> StartScreen(benchmark::State& state, BenchData& data, Write write)
{
    if (!write(data) || !data.Mount()) {
        state.SkipWithError("the data could not be written");
        return nullptr;
    }
    std::unique_ptr<Quodle::D3DInterface> render = ScreenDevice();
    if (!render)
        state.SkipWithError("no device");
    return render;
}

// One frame of the manager's widgets, cleared to black and presented.
inline void DrawScreen(Quodle::D3DInterface& render, Quodle::WidgetManager& manager)
{
    render.BeginScene(nullptr, 0xFF000000u);
    Quodle::Graphics graphics(&render);
    manager.DrawScreen(graphics);
    render.EndScene(nullptr);
}

} // namespace bench

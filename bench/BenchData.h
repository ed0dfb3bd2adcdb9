#pragma once

// Game data for the interface benchmarks, written into a temporary folder and mounted as the
// virtual file system's loose files: pictures drawn by a pixel function and saved as PNG files.

#include "support/TempDir.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/vfs/Vfs.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <functional>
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

} // namespace bench

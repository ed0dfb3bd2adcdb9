// Loading a 1024 by 768 PNG into 32-bit pixels through the image loader (file through the mounted
// file system, header, decode in LockBits) against libpng decoding the same bytes from memory
// into a buffer with nothing around it. Goal: the loader within 1.2 times the bare decode.
#include "vorn/_quodle/image/Image.h"
#include "vorn/vfs/Vfs.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Both benchmarks share one picture, encoded once and held both as bytes in memory and as a file
// in a mounted folder. The loader row fetches and locks the image by name, while the libpng row
// decodes the same bytes, so the two differ in the work around the decode. The size is also built
// into the bare decoder's row stride and buffer.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void AppendBytes(png_structp png, png_bytep data, std::size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// libpng falls back to its stdio flush when given a null callback, and that would treat the string
// behind the io pointer as a FILE.
void NoFlush(png_structp) { }

// A picture with smooth areas and some grain, as painted backgrounds have.
std::string EncodePicture()
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    std::uint32_t seed = 1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The fixed starting seed makes every run encode the same picture. Only the top bits
            // are used, adding 0 to 7 to the first channel and 0 to 3 to the second.
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            // The cast wraps at the right edge: x = 1023 gives 255, and a grain of 7 makes 262,
            // stored as 6.
            p[0] = static_cast<std::uint8_t>(x / 4 + (seed >> 29));
            p[1] = static_cast<std::uint8_t>(y / 3 + (seed >> 30));
            p[2] = static_cast<std::uint8_t>((x + y) / 8);
            // The left half is opaque; on the right, alpha climbs from 0 at the top to 255 at the
            // bottom, so the alpha channel is not constant.
            p[3] = static_cast<std::uint8_t>(x < 512 ? 255 : y / 3);
        }
    }
    std::vector<png_bytep> rows;
    for (int y = 0; y < kHeight; ++y)
        rows.push_back(&pixels[static_cast<std::size_t>(y) * kWidth * 4]);
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error jumps back here, and the caller gets an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The picture as a file in a mounted folder, for the whole run.
struct Fixture {
    Fixture()
        : bytes(EncodePicture())
        , folder(std::filesystem::temp_directory_path() / ("vorn-png-bench-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the folder is mounted.
        std::ofstream(folder / "picture.png", std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        vorn::vfs::CreateMountTable();
        vorn::vfs::MountDirFolder(folder.c_str());
    }
    ~Fixture()
    {
        vorn::vfs::DestroyMountTable();
        std::filesystem::remove_all(folder);
    }

    std::string bytes;
    std::filesystem::path folder;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void LoaderPngToPixels(benchmark::State& state)
{
    // Encoding and mounting happen here on first use, outside the timed loop.
    TheFixture();
    for (auto _ : state) {
        boost::intrusive_ptr<Quodle::Image> image = Quodle::Image::Get("picture");
        Quodle::Image::LockHolder holder;
        if (!image || !image->LockBits(holder, 0)) {
            state.SkipWithError("the picture did not load");
            return;
        }
        benchmark::DoNotOptimize(holder.bits[0]);
        image->UnlockBits(holder);
    }
}
BENCHMARK(LoaderPngToPixels)->Unit(benchmark::kMillisecond);

struct MemorySource {
    const std::string* bytes;
    std::size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, std::size_t count)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // The position never passes the size, so the subtraction cannot wrap. png_error does not
    // return: it jumps to the setjmp in DecodeBare.
    if (source->bytes->size() - source->position < count)
        png_error(png, "Read Error");
    std::memcpy(out, source->bytes->data() + source->position, count);
    source->position += count;
}

// The target must hold 1024 * 768 * 4 = 3,145,728 bytes. No transforms are set because the picture
// is already 8-bit RGBA, and one pass over the rows is enough because it is not interlaced.
bool DecodeBare(const std::string* bytes, std::uint8_t* target)
{
    MemorySource source { bytes, 0 };
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_info(png, info);
    png_read_update_info(png, info);
    for (int y = 0; y < kHeight; ++y)
        png_read_row(png, target + static_cast<std::size_t>(y) * kWidth * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void LibpngDecodeAlone(benchmark::State& state)
{
    const std::string& bytes = TheFixture().bytes;
    // Allocated once, so the timed loop does not pay for the pixel buffer.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (auto _ : state) {
        if (!DecodeBare(&bytes, pixels.data())) {
            state.SkipWithError("libpng failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(LibpngDecodeAlone)->Unit(benchmark::kMillisecond);

} // namespace

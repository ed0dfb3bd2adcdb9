#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"

#include <png.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace ImageLib {

namespace {

[[noreturn]] void OnPngWriteError(png_structp png, png_const_charp message)
{
    VORN_LOG("libpng: " << message);
    png_longjmp(png, 1);
}

// The frame that libpng's error jumps return to: plain values only.
bool WritePng(
    std::FILE* file, const std::uint8_t* bits, std::uint32_t pitch, png_uint_32 width, png_uint_32 height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngWriteError, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_color_8 significant { 8, 8, 8, 8, 8 };
    png_set_sBIT(png, info, &significant);
    // The image holds 0xAARRGGBB words: blue, green, red, alpha in memory.
    png_set_bgr(png);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < height; ++y)
        png_write_row(png, bits + y * pitch);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool SavePNG(const nstd::string& path, Quodle::MemoryImage* image)
{
    // Rows are written as 32-bit pixels: a narrower buffer would be read past its end.
    if (Quodle::Image::BitsPerPixel(image->mFormat) != 32 || image->mWidth <= 0 || image->mHeight <= 0)
        return false;
    // As every file the game writes: a regular file only, never through a link.
    const int fd = vorn::fs::OpenRegularFile(
        path.c_str(), vorn::fs::kForWrite | vorn::fs::kCreate | vorn::fs::kTruncate);
    if (fd < 0)
        return false;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    bool written = WritePng(file, static_cast<const std::uint8_t*>(image->GetBits(true)), image->Pitch(),
        static_cast<png_uint_32>(image->mWidth), static_cast<png_uint_32>(image->mHeight));
    // A failed close lost buffered data.
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace ImageLib

/*
 * Encodes small PNG and JPEG pictures in memory and manages the virtual file system that tests
 * load them through. The encoders return whole files as byte strings, and the two JPEG helpers
 * splice extra bytes into such a string. A test fixture creates an empty mount table before a test
 * and destroys it afterwards. Files have to be written to the fixture's folder before Mount,
 * because the mount indexes what it finds there.
 */
#include "render/ImageFixtures.h"

#include "vorn/vfs/Vfs.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace render_test {

namespace {

void AppendBytes(png_structp png, png_bytep data, std::size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) { }

} // namespace

std::string EncodePng(const PngSpec& layout)
{
    std::string bytes;
    // Everything with a destructor exists before the jump point.
    std::size_t rowBytes = layout.rows.size() / static_cast<std::size_t>(layout.height);
    // libpng wants one pointer per row, so these point into the caller's packed bytes. The row
    // size comes from dividing by the height, which must be at least 1: 36 bytes over 3 rows gives
    // 12 per row.
    std::vector<png_bytep> rows;
    for (int y = 0; y < layout.height; ++y)
        rows.push_back(const_cast<png_bytep>(layout.rows.data() + y * rowBytes));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks given, libpng reports a fatal error by jumping back here, so the
    // half-written bytes are dropped and an empty string is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the fixture";
        return std::string();
    }
    png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
        layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(layout.palette.data()),
            static_cast<int>(layout.palette.size() / 3));
    if (!layout.transparency.empty())
        png_set_tRNS(
            png, info, layout.transparency.data(), static_cast<int>(layout.transparency.size()), nullptr);
    png_write_info(png, info);
    // For an interlaced picture this call makes the Adam7 passes itself, so the rows are given in
    // plain order either way.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& pixels,
    int quality, bool progressive)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from a null buffer makes libjpeg allocate the output itself. Destroying the
    // compressor does not release it, so it is copied and then freed here.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on the input colour space, so that is set first; quality and progression
    // then adjust the defaults.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both selects the row and ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

std::string BeforeJpegEnd(const std::string& jpeg, const std::string& bytes)
{
    std::string out = jpeg;
    // The search runs from the back, so the end marker of an embedded thumbnail is not mistaken
    // for the file's own.
    const std::size_t end = out.rfind("\xFF\xD9");
    EXPECT_NE(end, std::string::npos) << "no end marker";
    return end == std::string::npos ? out : out.insert(end, bytes);
}

std::string WithEmptyScans(const std::string& jpeg, int count)
{
    // Marker, length 8, one component (id 1, tables 0), coefficients 0 to 0, no approximation.
    const std::string scan("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10);
    std::string scans;
    scans.reserve(scan.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        scans += scan;
    return BeforeJpegEnd(jpeg, scans);
}

void ImageFilesTest::SetUp()
{
    vorn::vfs::CreateMountTable();
}

void ImageFilesTest::TearDown()
{
    vorn::vfs::DestroyMountTable();
}

void ImageFilesTest::Mount()
{
    // The table is rebuilt from nothing, so calling this again after more writes leaves only the
    // new mount.
    vorn::vfs::DestroyMountTable();
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(mDir.path().c_str()));
}

std::string PixelPng(int width, int height, bool alpha, const std::function<std::uint32_t(int, int)>& pixel)
{
    PngSpec layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // PNG stores red, green, blue and then alpha, so 0x80FF1020 becomes the bytes FF 10 20
            // 80.
            const std::uint32_t argb = pixel(x, y);
            layout.rows.push_back(static_cast<std::uint8_t>(argb >> 16));
            layout.rows.push_back(static_cast<std::uint8_t>(argb >> 8));
            layout.rows.push_back(static_cast<std::uint8_t>(argb));
            if (alpha)
                layout.rows.push_back(static_cast<std::uint8_t>(argb >> 24));
        }
    }
    return EncodePng(layout);
}

} // namespace render_test

/*
 * Reads and writes PNG pictures and compares pictures with golden files, either pixel by pixel or
 * by the share of pixels that differ. Both ways find the file through GoldenPath, load it with
 * ReadPng and compare with WithinTolerance; on a mismatch WriteActual keeps the picture in the
 * temporary folder. When goldens are being updated, MatchesGolden writes the file before any
 * reading, and MatchesGoldenWithin hands over to it.
 */
#include "support/GoldenImage.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace testing_support {

bool ReadPng(const std::string& path, Picture& out)
{
    png_image image;
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Set after the header is read and before the pixels are, so that libpng converts whatever
    // layout the file has.
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // The buffer takes its size from the header and must exist before the read is finished; the
    // row stride of 0 below means rows without padding.
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const Picture& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

namespace {

// Compares the four bytes one by one and skips those the mask leaves out. With tolerance 2, the
// bytes 0x10 and 0x12 match while 0x10 and 0x13 do not. The bytes are subtracted as signed ints,
// so a negative difference does not wrap.
bool WithinTolerance(std::uint32_t a, std::uint32_t b, std::uint32_t mask, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (((mask >> shift) & 0xFFu) == 0)
            continue;
        const int difference = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
        if (difference > tolerance || difference < -tolerance)
            return false;
    }
    return true;
}

std::string GoldenPath(const std::string& folder, const std::string& name)
{
    const char* root = std::getenv("VORN_TEST_DATA");
    return std::string(root ? root : ".") + "/" + folder + "/" + name + ".png";
}

// The picture that did not match, where it can be looked at.
std::string WriteActual(const std::string& name, const Picture& picture)
{
    const std::string actual
        = (std::filesystem::temp_directory_path() / ("golden-actual-" + name + ".png")).string();
    WritePng(actual, picture);
    return actual;
}

} // namespace

bool UpdatingGoldens()
{
    // Only the exact value "1" turns updating on; "0", "true" or an empty value still compare.
    const char* update = std::getenv("VORN_UPDATE_GOLDEN");
    return update && std::strcmp(update, "1") == 0;
}

::testing::AssertionResult MatchesGolden(const std::string& folder, const std::string& name, const Picture& picture,
    GoldenChannels channels, int tolerance)
{
    const std::string path = GoldenPath(folder, name);
    Picture compared = picture;
    const std::uint32_t mask = channels == GoldenChannels::Colour ? 0x00FFFFFFu : 0xFFFFFFFFu;
    // Without alpha the copy is made opaque, so a golden written from it, the picture kept on
    // failure and the values in the message do not carry a meaningless alpha.
    if (channels == GoldenChannels::Colour) {
        for (std::uint32_t& pixel : compared.pixels)
            pixel |= 0xFF000000u;
    }
    if (UpdatingGoldens()) {
        if (!WritePng(path, compared))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    Picture golden;
    if (!ReadPng(path, golden))
        return ::testing::AssertionFailure() << "cannot read " << path << " (VORN_UPDATE_GOLDEN=1 writes it)";
    // The sizes must agree before the loop, which indexes both pictures with the golden's pixel
    // count.
    if (golden.width != picture.width || golden.height != picture.height)
        return ::testing::AssertionFailure() << name << ": size " << picture.width << "x" << picture.height
                                             << ", golden " << golden.width << "x" << golden.height;
    int differing = 0;
    std::size_t first = 0;
    // differing++ is reached only for a pixel that does not match, so first keeps the index of the
    // earliest one. In a picture 640 wide, index 1283 is reported as (3, 2).
    for (std::size_t i = 0; i < golden.pixels.size(); ++i)
        if (!WithinTolerance(golden.pixels[i], compared.pixels[i], mask, tolerance) && differing++ == 0)
            first = i;
    if (differing == 0)
        return ::testing::AssertionSuccess();
    const std::string actual = WriteActual(name, compared);
    std::ostringstream message;
    message << name << ": " << differing << " pixels differ, first at (" << first % golden.width << ", "
            << first / golden.width << "): 0x" << std::hex << compared.pixels[first] << " instead of 0x"
            << golden.pixels[first] << "; picture written to " << actual;
    return ::testing::AssertionFailure() << message.str();
}

double DifferenceBetween(const Picture& a, const Picture& b, int tolerance)
{
    // Pictures that cannot be compared count as wholly different; the empty case also keeps the
    // division below from dividing by zero.
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 1.0;
    std::size_t differing = 0;
    // One differing pixel out of four gives 0.25; alpha is masked out.
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        differing += WithinTolerance(a.pixels[i], b.pixels[i], 0x00FFFFFFu, tolerance) ? 0 : 1;
    return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

double DifferenceFromGolden(const std::string& folder, const std::string& name, const Picture& picture, int tolerance)
{
    Picture golden;
    if (!ReadPng(GoldenPath(folder, name), golden))
        return 1.0;
    return DifferenceBetween(golden, picture, tolerance);
}

::testing::AssertionResult MatchesGoldenWithin(
    const std::string& folder, const std::string& name, const Picture& picture, int tolerance, double share)
{
    if (UpdatingGoldens())
        return MatchesGolden(folder, name, picture, GoldenChannels::Colour);
    // An unreadable golden gives 1.0 here, so it fails for any share below 1 and is reported as
    // 100% differing.
    const double difference = DifferenceFromGolden(folder, name, picture, tolerance);
    if (difference <= share)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": " << difference * 100.0 << "% of the pixels differ by more than "
                                         << tolerance << " (at most " << share * 100.0 << "% may); picture written to "
                                         << WriteActual(name, picture);
}

} // namespace testing_support

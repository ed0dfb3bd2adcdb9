#pragma once

// Image files made by the tests themselves through libpng and libjpeg, and a folder of them
// mounted as the virtual file system that image loading reads through.

#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace render_test {

struct PngSpec {
    int width = 0;
    int height = 0;
    int colourType = 0; // PNG_COLOR_TYPE_...
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> rows; // packed as the file stores them, row after row
    std::vector<std::uint8_t> palette; // r, g, b triples
    std::vector<std::uint8_t> transparency; // tRNS alpha per palette entry
};

std::string EncodePng(const PngSpec& layout);
// An 8-bit RGB picture, with alpha when asked, filled by a pixel function returning 0xAARRGGBB.
std::string PixelPng(int width, int height, bool alpha, const std::function<std::uint32_t(int, int)>& pixel);
// components 1 (grey) or 3 (RGB); pixels packed row after row.
std::string EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& pixels,
    int quality = 95, bool progressive = false);
// The JPEG with bytes put just before its end marker.
std::string BeforeJpegEnd(const std::string& jpeg, const std::string& bytes);
// The JPEG with count scans added before its end marker, each a scan header for the first
// component's DC values with no data after it.
std::string WithEmptyScans(const std::string& jpeg, int count);

// Every test of images runs with an empty image cache behind it, a recorder in place of
// assertion boxes, and a folder that becomes the mounted file tree on Mount.
class ImageFilesTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Write(const std::string& relative, const std::string& bytes) const { mDir.write(relative, bytes); }
    // Mounts the folder as it is now (the mount indexes the files it finds).
    void Mount();

    testing_support::TempDir mDir;
    testing_support::MessageBoxRecorder mBoxes;
};

} // namespace render_test

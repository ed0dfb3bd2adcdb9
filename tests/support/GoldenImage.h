#pragma once

// Pictures compared with PNG files checked in under tests/. Run the tests with VORN_UPDATE_GOLDEN=1 to
// write the files instead, then look at every one before checking it in.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool ReadPng(const std::string& path, Picture& out);
bool WritePng(const std::string& path, const Picture& picture);

// Whether alpha takes part: a device's own surfaces keep it, a presented frame is opaque.
enum class GoldenChannels { Colour, ColourAndAlpha };

// Compares with tests/<folder>/<name>.png; a pixel matches while each channel is within tolerance
// of the golden one. On a difference the picture is written beside the temporary files so that it
// can be looked at.
::testing::AssertionResult MatchesGolden(const std::string& folder, const std::string& name, const Picture& picture,
    GoldenChannels channels, int tolerance = 0);

} // namespace testing_support

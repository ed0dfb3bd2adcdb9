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

// Whether this run writes the golden pictures (VORN_UPDATE_GOLDEN=1) instead of comparing.
bool UpdatingGoldens();

// Screens of the real window vary a little (animations, particles, a random order): the share of
// pixels whose colour differs from the golden's by more than tolerance in some channel, 0 to 1;
// 1 when the golden cannot be read or has another size.
double DifferenceFromGolden(const std::string& folder, const std::string& name, const Picture& picture, int tolerance);
// The same share between two pictures (1 when their sizes differ or they are empty).
double DifferenceBetween(const Picture& a, const Picture& b, int tolerance);
// Matches when at most that share of the pixels differs; writes the golden when updating.
::testing::AssertionResult MatchesGoldenWithin(
    const std::string& folder, const std::string& name, const Picture& picture, int tolerance, double share);

} // namespace testing_support

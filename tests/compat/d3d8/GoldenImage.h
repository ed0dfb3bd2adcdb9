#pragma once

// The device's pictures are compared with PNGs under tests/compat/golden, alpha included.

#include "support/GoldenImage.h"

namespace d3d8_test {

using testing_support::Picture;
using testing_support::ReadPng;
using testing_support::WritePng;

inline ::testing::AssertionResult MatchesGolden(const std::string& name, const Picture& picture)
{
    return testing_support::MatchesGolden(
        "compat/golden", name, picture, testing_support::GoldenChannels::ColourAndAlpha);
}

} // namespace d3d8_test

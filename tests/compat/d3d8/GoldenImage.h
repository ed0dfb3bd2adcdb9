#pragma once

// Compares a picture with a PNG checked in under tests/compat/golden. Run the tests with
// VORN_UPDATE_GOLDEN=1 to write the pictures instead (then look at every one before checking it in).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace d3d8_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB
};

bool ReadPng(const std::string& path, Picture& out);
bool WritePng(const std::string& path, const Picture& picture);

::testing::AssertionResult MatchesGolden(const std::string& name, const Picture& picture);

} // namespace d3d8_test

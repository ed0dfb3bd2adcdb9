#pragma once

// A level test that draws: the software device set up for a 1024 by 768 screen, and a picture of
// what the widget manager shows.

#include "game/levels/LevelFixture.h"

#include "render/ImageFixtures.h"
#include "support/GoldenImage.h"

#include <png.h>

#include <cstdint>
#include <string>

namespace levels_test {

class LevelPictureTest : public LevelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    testing_support::Picture Frame();
};

// An object file whose picture is one filled rectangle centred on the object.
std::string BoxObject(int width, int height, const char* colour);

// An RGB picture of the given size filled by a pixel function returning 0xRRGGBB.
template <class Pixel> std::string Png(int width, int height, Pixel pixel)
{
    render_test::PngSpec png;
    png.width = width;
    png.height = height;
    png.colourType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = pixel(x, y);
            png.rows.push_back(static_cast<std::uint8_t>(rgb >> 16));
            png.rows.push_back(static_cast<std::uint8_t>(rgb >> 8));
            png.rows.push_back(static_cast<std::uint8_t>(rgb));
        }
    }
    return render_test::EncodePng(png);
}

} // namespace levels_test

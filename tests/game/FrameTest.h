#pragma once

// Frames drawn by the game's interface on the software device, headless, compared with pictures
// checked in under tests/game/golden. The test's folder is the mounted file tree; the render
// suite's test font can be written into it.

#include "render/FontFixture.h"
#include "render/ImageFixtures.h"

#include "support/GoldenImage.h"

#include "vorn/_quodle/font/ImageFont.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string>

namespace Quodle {
class Graphics;
}

namespace game_testing {

class FrameTest : public render_test::ImageFilesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the test font, mounts the folder and loads the font.
    boost::intrusive_ptr<Quodle::ImageFont> LoadTestFont();
    // One frame of that size cleared to clear, drawn by draw through a root context.
    testing_support::Picture DrawFrame(
        int width, int height, const std::function<void(Quodle::Graphics&)>& draw, std::uint32_t clear = 0xFF000000u);
    static ::testing::AssertionResult MatchesGolden(const std::string& name, const testing_support::Picture& picture);
};

} // namespace game_testing

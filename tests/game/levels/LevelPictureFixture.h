#pragma once

// A level test that draws: the software device set up for a 1024 by 768 screen, and a picture of
// what the widget manager shows.

#include "game/levels/LevelFixture.h"

#include "render/ImageFixtures.h"
#include "support/GoldenImage.h"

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

} // namespace levels_test

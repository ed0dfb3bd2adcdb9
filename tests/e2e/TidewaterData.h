#pragma once

// The pictures and the sound of the Tidewater fixture game (tests/e2e/tidewater), drawn when a test
// lays the game out: plain shapes in colours that the play-through recognises on the screen.

#include <cstdint>
#include <filesystem>

namespace tidewater {

// Colours as 0xAARRGGBB, where the play-through looks for them.
constexpr std::uint32_t kSplashColour = 0xFFC8AA5Au;
constexpr std::uint32_t kMenuColour = 0xFF283C50u;
constexpr std::uint32_t kQuaySkyColour = 0xFF6496C8u;
constexpr std::uint32_t kCabinWallColour = 0xFF5A3C28u;
constexpr std::uint32_t kCabinFloorColour = 0xFF78583Au;
constexpr std::uint32_t kBarColour = 0xFF8C7250u;

// Where the Quay's sky and the cabin's wall stand free of anything else.
constexpr int kSkyX = 980;
constexpr int kSkyY = 300;

// Writes every picture and sound of the game below the folder that holds its "_datadirs" content
// (fonts, menus, levels), beside the files checked in with the fixture.
void WritePictures(const std::filesystem::path& root);

} // namespace tidewater

#pragma once

// Saltmarsh, a third game written by hand from the engine's file formats alone
// (tests/e2e/saltmarsh/_datadirs), on the menus, windows and font of Tidewater: a short scene and
// one location whose camera asks for the heron (its photo record names the picture by path, and
// taking it sends the crow off and leaves a feather), a bonus chapter of a scene and two locations,
// a video menu and the menu music. The location tables lie only in the English language folder.

#include "e2e/TidewaterData.h"

#include <cstdint>
#include <filesystem>

namespace saltmarsh {

// Colours as 0xAARRGGBB, where the play-through looks for them.
constexpr std::uint32_t kShoreColour = 0xFF8CA078u;
constexpr std::uint32_t kReedsColour = 0xFFB4A050u;
constexpr std::uint32_t kMillColour = 0xFF6E5A78u;
constexpr std::uint32_t kPhotoColour = 0xFFD23C8Cu;
constexpr std::uint32_t kCrowColour = 0xFF101014u;
constexpr std::uint32_t kFeatherColour = 0xFFF0F0E6u;
// The previews of the scenes in the video menu.
constexpr std::uint32_t kIntroPreviewColour = 0xFF3250A0u;
constexpr std::uint32_t kShortPreviewColour = 0xFF32A050u;
constexpr std::uint32_t kBonusPreviewColour = 0xFFA05032u;

// The checked-in files of the game, laid over Tidewater's.
std::filesystem::path Fixture();

// The game's data folder, loose or archived, as tidewater::DataFolder.
class DataFolder : public tidewater::DataFolder {
public:
    explicit DataFolder(Form form);
};

} // namespace saltmarsh

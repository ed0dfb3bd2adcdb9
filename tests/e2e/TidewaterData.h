#pragma once

// Tidewater, a one-location game written by hand from the engine's file formats alone
// (tests/e2e/tidewater/_datadirs), laid out as the game reads its data: the checked-in files with
// their pictures and sound drawn beside them, plain shapes in colours that a test recognises on the
// screen.

#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>

namespace tidewater {

// Colours as 0xAARRGGBB, where the play-through looks for them.
constexpr std::uint32_t kMenuColour = 0xFF283C50u;
constexpr std::uint32_t kQuaySkyColour = 0xFF6496C8u;
constexpr std::uint32_t kCabinWallColour = 0xFF5A3C28u;
constexpr std::uint32_t kBarColour = 0xFF8C7250u;

// Where the quay's sky and the cabin's wall stand free of anything else.
constexpr int kSkyX = 980;
constexpr int kSkyY = 300;

// The checked-in files of the game.
std::filesystem::path Fixture();

// The game's data folder in a temporary folder of its own: loose files ("_datadirs") or one
// archive ("_datapaks"); the other folder is there and empty, as an installed game may have it.
class DataFolder {
public:
    enum class Form { LooseFiles, Archive };

    explicit DataFolder(Form form);
    const std::filesystem::path& Path() const { return mFolder.path(); }

private:
    testing_support::TempDir mFolder;
};

} // namespace tidewater

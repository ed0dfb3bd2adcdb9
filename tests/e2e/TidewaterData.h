#pragma once

// Tidewater, a one-location game written by hand from the engine's file formats alone
// (tests/e2e/tidewater/_datadirs), laid out as the game reads its data: the checked-in files with
// their pictures and sound drawn beside them, plain shapes in colours that a test recognises on the
// screen.

#include "support/GoldenImage.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tidewater {

// Colours as 0xAARRGGBB, where the play-through looks for them.
constexpr std::uint32_t kMenuColour = 0xFF283C50u;
constexpr std::uint32_t kQuaySkyColour = 0xFF6496C8u;
constexpr std::uint32_t kCabinWallColour = 0xFF5A3C28u;
constexpr std::uint32_t kBarColour = 0xFF8C7250u;

// Where the quay's sky and the cabin's wall stand free of anything else.
constexpr int kSkyX = 980;
constexpr int kSkyY = 300;

constexpr std::uint32_t kClear = 0x00000000u;

// The checked-in files of the game.
std::filesystem::path Fixture();
// Those of a hand-written game of that name in tests/e2e.
std::filesystem::path FixtureOf(const std::string& game);

// Plain pictures drawn for a hand-written game: a canvas of one colour, a rectangle filled on it,
// and the picture written as a PNG file (its folders made).
testing_support::Picture Canvas(int width, int height, std::uint32_t colour);
void Fill(testing_support::Picture& picture, int x, int y, int w, int h, std::uint32_t colour);
void Write(const std::filesystem::path& file, const testing_support::Picture& picture);

// Every picture and the sound of the game, below the folder that holds its other files.
void WritePictures(const std::filesystem::path& root);

// The game's data folder in a temporary folder of its own: loose files ("_datadirs") or one
// archive ("_datapaks"); the other folder is there and empty, as an installed game may have it.
class DataFolder {
public:
    enum class Form { LooseFiles, Archive };

    explicit DataFolder(Form form);
    // Another game's data folder: stage writes its files into the folder given, packed into that
    // archive for Form::Archive.
    DataFolder(Form form, const std::function<void(const std::filesystem::path&)>& stage,
        const std::string& archive);
    const std::filesystem::path& Path() const { return mFolder.path(); }

private:
    testing_support::TempDir mFolder;
};

} // namespace tidewater

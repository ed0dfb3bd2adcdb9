#include "e2e/SaltmarshData.h"

#include "support/SoundFixtures.h"

#include <fstream>

namespace saltmarsh {

namespace {

using testing_support::Picture;
using tidewater::Canvas;
using tidewater::Fill;
using tidewater::Write;

// The marsh's shore: sky, water and the bank, clear around the heron, the crow and the feather.
Picture Shore()
{
    Picture back = Canvas(1024, 768, kShoreColour);
    Fill(back, 0, 440, 1024, 120, 0xFF4C6E82u);
    Fill(back, 0, 560, 1024, 208, 0xFF5A6E3Cu);
    return back;
}

// A level of the bonus chapter: a wall of its colour with a floor below.
Picture Room(std::uint32_t colour)
{
    Picture back = Canvas(1024, 768, colour);
    Fill(back, 0, 660, 1024, 108, 0xFF3C3228u);
    return back;
}

Picture Block(int width, int height, std::uint32_t colour)
{
    Picture block = Canvas(width, height, 0xFF202020u);
    Fill(block, 2, 2, width - 4, height - 4, colour);
    return block;
}

// The pictures and the menu music, below the folder that holds the other files.
void WriteDrawnFiles(const std::filesystem::path& root)
{
    const std::filesystem::path shore = root / "locations/Marsh/Shore";
    Write(shore / "back.png", Shore());
    Write(shore / "heron.png", Block(80, 160, 0xFFA0A0AAu));
    Write(shore / "crow.png", Canvas(60, 40, kCrowColour));
    Write(shore / "feather.png", Canvas(40, 40, kFeatherColour));
    Write(shore / "gate.png", Block(100, 140, 0xFF785A32u));
    // The heron's photo, found by its record's path.
    Write(root / "locations/!Photo/photos/heron.png", Canvas(512, 384, kPhotoColour));

    for (const auto& [level, colour] :
        { std::pair { "Reeds/Bank", kReedsColour }, { "Mill/Loft", kMillColour } }) {
        Write(root / "locations" / level / "back.png", Room(colour));
        Write(root / "locations" / level / "way.png", Block(160, 80, 0xFF28B4B4u));
    }

    Write(root / "pxs/previews/PX_intro.png", Canvas(200, 150, kIntroPreviewColour));
    Write(root / "pxs/previews/PX_short.png", Canvas(200, 150, kShortPreviewColour));
    Write(root / "pxs/previews/PX_bonus.png", Canvas(200, 150, kBonusPreviewColour));

    // Two seconds of a steady tone, looped behind the menu.
    std::filesystem::create_directories(root / "music");
    std::ofstream(root / "music/menu.ogg", std::ios::binary)
        << bass_test::MakeOgg(bass_test::Sine(22050, 2, 440.0, 0.5f, 2.0), 22050, 2);
}

void Stage(const std::filesystem::path& files)
{
    std::filesystem::copy(tidewater::Fixture(), files, std::filesystem::copy_options::recursive);
    tidewater::WritePictures(files);
    // Tidewater's own harbour is no part of this game.
    std::filesystem::remove_all(files / "locations/Harbour");
    std::filesystem::remove(files / "strings/Harbour.str.xml");
    std::filesystem::copy(Fixture(), files,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    WriteDrawnFiles(files);
}

} // namespace

std::filesystem::path Fixture()
{
    return tidewater::FixtureOf("saltmarsh");
}

DataFolder::DataFolder(Form form)
    : tidewater::DataFolder(form, Stage, "saltmarsh.pak")
{
}

} // namespace saltmarsh

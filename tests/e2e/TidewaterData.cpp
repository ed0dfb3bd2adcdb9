/*
 * Draws the game's pictures and its one sound in code and lays them out with the checked-in files
 * as a data folder that a test can hand to the game. Canvas and Fill paint into memory, the
 * picture functions layer rectangles with them, and Write turns each result into a PNG below a
 * root folder. DataFolder runs a stage function to fill a folder, then leaves the files loose or
 * packs them into an archive. Paint order matters throughout, since a later rectangle replaces
 * what lies under it.
 */
#include "e2e/TidewaterData.h"

#include "support/GoldenImage.h"
#include "support/SoundFixtures.h"

#include "tools/content/PakWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tidewater {

using testing_support::Picture;

// Pixels are stored row by row from the top left, so the one at (x, y) has index y * width + x.
// The width is widened before the multiplication, which keeps the product out of int; both sizes
// must not be negative.
Picture Canvas(int width, int height, std::uint32_t colour)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * height, colour);
    return picture;
}

// Replaces pixels without blending, so filling with kClear cuts a transparent hole. The rectangle
// is clipped to the picture: x = -3 with w = 5 paints columns 0 and 1. A width or height of zero
// or less paints nothing.
void Fill(Picture& picture, int x, int y, int w, int h, std::uint32_t colour)
{
    for (int row = std::max(0, y); row < std::min(picture.height, y + h); ++row) {
        for (int column = std::max(0, x); column < std::min(picture.width, x + w); ++column)
            picture.pixels[static_cast<std::size_t>(row) * picture.width + column] = colour;
    }
}

// A failed write is recorded as a test failure and ends only this function, so WritePictures
// carries on with its next picture.
void Write(const std::filesystem::path& file, const Picture& picture)
{
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(testing_support::WritePng(file.string(), picture)) << file;
}

namespace {

constexpr std::uint32_t kSplashColour = 0xFFC8AA5Au;
constexpr std::uint32_t kCabinFloorColour = 0xFF78583Au;

// The font's glyphs, five by seven, in the order of the descriptor fonts/tide.txt.
struct Glyph {
    char character;
    // Top row first, '1' for ink. FontSheet reads seven rows of five characters without checking,
    // so a shorter row must not be put here.
    std::array<const char*, 7> rows;
};

// A glyph's cell follows from its index here, so inserting or reordering entries moves glyphs away
// from the cells the descriptor expects.
const Glyph kGlyphs[] = {
    { 'A', { "01110", "10001", "10001", "11111", "10001", "10001", "10001" } },
    { 'B', { "11110", "10001", "10001", "11110", "10001", "10001", "11110" } },
    { 'C', { "01110", "10001", "10000", "10000", "10000", "10001", "01110" } },
    { 'D', { "11100", "10010", "10001", "10001", "10001", "10010", "11100" } },
    { 'E', { "11111", "10000", "10000", "11110", "10000", "10000", "11111" } },
    { 'F', { "11111", "10000", "10000", "11110", "10000", "10000", "10000" } },
    { 'G', { "01110", "10001", "10000", "10111", "10001", "10001", "01111" } },
    { 'H', { "10001", "10001", "10001", "11111", "10001", "10001", "10001" } },
    { 'I', { "01110", "00100", "00100", "00100", "00100", "00100", "01110" } },
    { 'J', { "00111", "00010", "00010", "00010", "00010", "10010", "01100" } },
    { 'K', { "10001", "10010", "10100", "11000", "10100", "10010", "10001" } },
    { 'L', { "10000", "10000", "10000", "10000", "10000", "10000", "11111" } },
    { 'M', { "10001", "11011", "10101", "10101", "10001", "10001", "10001" } },
    { 'N', { "10001", "10001", "11001", "10101", "10011", "10001", "10001" } },
    { 'O', { "01110", "10001", "10001", "10001", "10001", "10001", "01110" } },
    { 'P', { "11110", "10001", "10001", "11110", "10000", "10000", "10000" } },
    { 'Q', { "01110", "10001", "10001", "10001", "10101", "10010", "01101" } },
    { 'R', { "11110", "10001", "10001", "11110", "10100", "10010", "10001" } },
    { 'S', { "01111", "10000", "10000", "01110", "00001", "00001", "11110" } },
    { 'T', { "11111", "00100", "00100", "00100", "00100", "00100", "00100" } },
    { 'U', { "10001", "10001", "10001", "10001", "10001", "10001", "01110" } },
    { 'V', { "10001", "10001", "10001", "10001", "10001", "01010", "00100" } },
    { 'W', { "10001", "10001", "10001", "10101", "10101", "10101", "01010" } },
    { 'X', { "10001", "10001", "01010", "00100", "01010", "10001", "10001" } },
    { 'Y', { "10001", "10001", "10001", "01010", "00100", "00100", "00100" } },
    { 'Z', { "11111", "00001", "00010", "00100", "01000", "10000", "11111" } },
    { '0', { "01110", "10001", "10011", "10101", "11001", "10001", "01110" } },
    { '1', { "00100", "01100", "00100", "00100", "00100", "00100", "01110" } },
    { '2', { "01110", "10001", "00001", "00010", "00100", "01000", "11111" } },
    { '3', { "11111", "00010", "00100", "00010", "00001", "10001", "01110" } },
    { '4', { "00010", "00110", "01010", "10010", "11111", "00010", "00010" } },
    { '5', { "11111", "10000", "11110", "00001", "00001", "10001", "01110" } },
    { '6', { "00110", "01000", "10000", "11110", "10001", "10001", "01110" } },
    { '7', { "11111", "00001", "00010", "00100", "01000", "01000", "01000" } },
    { '8', { "01110", "10001", "10001", "01110", "10001", "10001", "01110" } },
    { '9', { "01110", "10001", "10001", "01111", "00001", "00010", "01100" } },
    { '.', { "00000", "00000", "00000", "00000", "00000", "01100", "01100" } },
    { ',', { "00000", "00000", "00000", "00000", "01100", "00100", "01000" } },
    { '!', { "00100", "00100", "00100", "00100", "00100", "00000", "00100" } },
    { '?', { "01110", "10001", "00001", "00010", "00100", "00000", "00100" } },
    { ':', { "00000", "01100", "01100", "00000", "01100", "01100", "00000" } },
    { '\'', { "01100", "00100", "01000", "00000", "00000", "00000", "00000" } },
    { '-', { "00000", "00000", "00000", "11111", "00000", "00000", "00000" } },
};

// The glyph sheet of fonts/tide.txt: cells of 12 by 16, sixteen a row, each glyph drawn at twice
// its size one pixel in from the cell's corner.
Picture FontSheet()
{
    constexpr int kCellWidth = 12;
    constexpr int kCellHeight = 16;
    constexpr int kPerRow = 16;
    const int count = static_cast<int>(std::size(kGlyphs));
    // The row count is rounded up: 43 glyphs give (43 + 15) / 16 = 3 rows, a sheet of 192 by 48. A
    // 49th glyph would add a row.
    Picture sheet = Canvas(kCellWidth * kPerRow, kCellHeight * ((count + kPerRow - 1) / kPerRow), kClear);
    for (int i = 0; i < count; ++i) {
        // Glyph 42, the hyphen, falls in column 10 of row 2, so it starts at (121, 33). At double
        // size a glyph covers 10 by 14, which leaves a clear pixel on every side of its cell.
        const int left = (i % kPerRow) * kCellWidth + 1;
        const int top = (i / kPerRow) * kCellHeight + 1;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (kGlyphs[i].rows[row][column] == '1')
                    Fill(sheet, left + 2 * column, top + 2 * row, 2, 2, 0xFFFFFFFFu);
            }
        }
    }
    return sheet;
}

// The sky must stay bare at (kSkyX, kSkyY), where the play-through recognises the quay. The office
// is painted after the water it stands before, and the roof last, over the top four rows of the
// office wall.
Picture Quay()
{
    Picture back = Canvas(1024, 768, kQuaySkyColour);
    Fill(back, 0, 400, 1024, 160, 0xFF1E4678u); // the harbour's water
    Fill(back, 0, 560, 1024, 208, 0xFF6E645Au); // the stones of the quay
    Fill(back, 60, 300, 200, 260, 0xFFB4AA96u); // the harbour office
    Fill(back, 40, 280, 240, 24, 0xFF5A3C32u); // its roof
    return back;
}

Picture Cabin()
{
    Picture back = Canvas(1024, 768, kCabinWallColour);
    Fill(back, 0, 420, 1024, 348, kCabinFloorColour);
    // Planks start at 100, 300, 500, 700 and 900. The last ends at column 905, short of kSkyX,
    // where the play-through looks for the bare wall colour; the window then covers part of the
    // one at 500.
    for (int x = 100; x < 1024; x += 200)
        Fill(back, x, 0, 6, 420, 0xFF46301Eu); // the wall's planks
    Fill(back, 380, 80, 200, 140, 0xFFA0C8DCu); // a window on the sea
    return back;
}

// A thing of a level: a block of colour with a darker rim.
Picture Thing(int width, int height, std::uint32_t colour, std::uint32_t rim)
{
    Picture thing = Canvas(width, height, rim);
    // The rim is what stays of the canvas, three pixels on each side: a door of 100 by 160 keeps a
    // block of 94 by 154. With a side of six or less, only the rim colour is left.
    Fill(thing, 3, 3, width - 6, height - 6, colour);
    return thing;
}

Picture Key(std::uint32_t colour)
{
    Picture key = Canvas(60, 30, kClear);
    Fill(key, 0, 5, 22, 20, colour); // the bow
    Fill(key, 22, 12, 38, 6, colour); // the shank
    Fill(key, 46, 18, 6, 8, colour); // the bit
    // The hole in the bow has to come after the bow itself, which would otherwise paint over it.
    Fill(key, 6, 11, 10, 8, kClear);
    return key;
}

} // namespace

void WritePictures(const std::filesystem::path& root)
{
    Write(root / "fonts/tide.png", FontSheet());
    Write(root / "publisher/logo0.png", Canvas(64, 48, kSplashColour));

    Picture wave = Canvas(1024, 120, 0xFF2E6E8Cu);
    for (int x = 0; x < 1024; x += 64)
        Fill(wave, x, 40, 32, 40, 0xFF5AA0BEu);
    Write(root / "objs/KorvaneLogo/wave.png", wave);

    // The play-through looks for kMenuColour at (900, 300), so the upper part of this picture must
    // stay plain.
    Picture menu = Canvas(1024, 768, kMenuColour);
    Fill(menu, 0, 560, 1024, 16, 0xFFC88C50u); // the last light on the water
    Fill(menu, 0, 576, 1024, 192, 0xFF141E2Au);
    Write(root / "mainmenu/menu_back.png", menu);

    Picture bar = Canvas(1024, 140, kBarColour);
    Fill(bar, 0, 0, 1024, 6, 0xFF503C28u);
    Fill(bar, 0, 70, 1024, 2, 0xFF7A6244u);
    Write(root / "guis/hog_bar/bar.png", bar);

    const std::filesystem::path quay = root / "locations/Harbour/Quay";
    Write(quay / "back.png", Quay());
    Write(quay / "door.png", Thing(100, 160, 0xFF78461Eu, 0xFF4A2A10u));
    Write(quay / "chest.png", Thing(120, 80, 0xFF966428u, 0xFF3C2814u));
    Write(quay / "key.png", Key(0xFFE6C83Cu));
    // The same shape and size as key.png, in a lighter colour.
    Write(quay / "Key_m.png", Key(0xFFFFE678u));

    const std::filesystem::path cabin = root / "locations/Harbour/Cabin";
    Write(cabin / "back.png", Cabin());
    // The play-through knows a thing is taken when the pixel where it clicked changes, so these
    // colours must stand out from the backdrop behind them.
    Write(cabin / "anchor.png", Thing(60, 80, 0xFF464650u, 0xFF28282Eu));
    Write(cabin / "bottle.png", Thing(30, 70, 0xFF28823Cu, 0xFF145028u));
    Write(cabin / "shell.png", Thing(40, 30, 0xFFF0AAB4u, 0xFFB47882u));

    // Opening an output stream does not create folders, so this one is made first. Binary mode
    // keeps the sound's bytes from being altered as line endings.
    std::filesystem::create_directories(root / "sounds");
    std::ofstream(root / "sounds/bell.wav", std::ios::binary)
        << bass_test::MakeWav(bass_test::Sine(22050, 1, 880.0, 0.4f, 0.3), 22050, 1, 16);
}

std::filesystem::path FixtureOf(const std::string& game)
{
    // Without the variable the path is relative, tests/e2e/tidewater/_datadirs for this game, and
    // then depends on the working directory.
    const char* root = std::getenv("VORN_TEST_DATA");
    return std::filesystem::path(root ? root : "tests") / "e2e" / game / "_datadirs";
}

std::filesystem::path Fixture()
{
    return FixtureOf("tidewater");
}

DataFolder::DataFolder(Form form)
    : DataFolder(
        form,
        [](const std::filesystem::path& files) {
            // The copy creates the target folder and has to come before the drawing: without an
            // overwrite option it throws on a file that already exists.
            std::filesystem::copy(Fixture(), files, std::filesystem::copy_options::recursive);
            WritePictures(files);
        },
        "tidewater.pak")
{
}

// The stage function receives a path that does not exist yet and must create it. The archive name
// matters only for Form::Archive.
DataFolder::DataFolder(
    Form form, const std::function<void(const std::filesystem::path&)>& stage, const std::string& archive)
{
    const std::filesystem::path loose = mFolder / "_datadirs";
    // Files meant for an archive are staged outside "_datadirs", so that no loose copy can stand
    // in for the packed one.
    const std::filesystem::path files = form == Form::LooseFiles ? loose : mFolder / "staged";
    stage(files);
    std::filesystem::create_directories(mFolder / "_datapaks");
    if (form == Form::Archive) {
        content::PackFolders(mFolder / "_datapaks" / archive, { files });
        // The staged files go once they are packed, which leaves the archive as their only copy;
        // "_datadirs" is then made empty beside it.
        std::filesystem::remove_all(files);
        std::filesystem::create_directories(loose);
    }
}

} // namespace tidewater

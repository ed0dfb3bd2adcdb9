/*
 * Builds cursor files in memory byte by byte and checks that DecodeCursorFile turns good ones into
 * ARGB pixels and refuses malformed ones. The builders nest: Bitmap makes the image, CursorFile
 * puts a directory in front of it, and AnimatedFile wraps a whole cursor in RIFF chunks. Several
 * tests copy kAlphaCursor and patch bytes at fixed offsets, so a change to the layout the builders
 * write moves those offsets too. The last test leaves the decoder and follows cursor handles
 * through the Win32 calls, where each step depends on the cursor set before it.
 */
#include "compat/win32/WinCursor.h"
#include "compat/win32/WinText.h"
#include "compat/win32/WinWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes the low byte first, as these formats store numbers: 0x1234 becomes 34 12. Bits above the
// lower 16 are dropped.
void Put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A bitmap as a cursor file stores it: header, palette, colour rows and mask rows, bottom row first.
// Rows are given top row first; the mask has one string of '0'/'1' per row.
std::string Bitmap(int width, int bpp, const std::vector<std::uint32_t>& palette,
    const std::vector<std::string>& colorRows, const std::vector<std::string>& maskRows)
{
    const int height = static_cast<int>(colorRows.size());
    std::string out;
    // The header is 40 bytes long, and its height counts colour and mask rows together, so a
    // cursor 2 pixels high stores 4.
    for (std::uint32_t v : { 40u, std::uint32_t(width), std::uint32_t(height * 2) })
        Put32(out, v);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bpp));
    // These are the last 24 of the 40 header bytes. Zero in the compression field means plain
    // pixels, and zero colours used means a full palette for the depth.
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (std::uint32_t c : palette)
        Put32(out, c);
    for (int y = height - 1; y >= 0; --y) {
        std::string row = colorRows[y];
        // Each row is padded to a multiple of 4 bytes: a single 24-bit pixel takes 3 bytes and is
        // stored as 4.
        row.resize((row.size() + 3) / 4 * 4, '\0');
        out += row;
    }
    for (int y = height - 1; y >= 0; --y) {
        // The mask has one bit per pixel, with rows padded to 32 bits, so any width up to 32 takes
        // 4 bytes. The leftmost pixel is the highest bit: "10" gives 0x80.
        std::string row((width + 31) / 32 * 4, '\0');
        for (int x = 0; x < width; ++x)
            if (maskRows[y][x] == '1')
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

// Writes a 6-byte header and one 16-byte directory entry, then the bitmap; that is why the image
// offset is 22. Type 2 marks a cursor, whose entry carries the hot spot where an icon has planes
// and depth.
std::string CursorFile(int width, int height, int hotX, int hotY, const std::string& bitmap)
{
    std::string out;
    Put16(out, 0);
    Put16(out, 2);
    Put16(out, 1);
    out += static_cast<char>(width);
    out += static_cast<char>(height);
    out += '\0';
    out += '\0';
    Put16(out, static_cast<std::uint32_t>(hotX));
    Put16(out, static_cast<std::uint32_t>(hotY));
    Put32(out, static_cast<std::uint32_t>(bitmap.size()));
    Put32(out, 22);
    return out + bitmap;
}

std::string Pixels32(const std::vector<std::uint32_t>& row)
{
    std::string out;
    for (std::uint32_t p : row)
        Put32(out, p);
    return out;
}

// The stored size leaves out the padding byte that keeps chunks at even offsets: 5 bytes of data
// store the size 5 but take 6.
std::string Chunk(const std::string& id, const std::string& data)
{
    std::string out = id;
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

std::string AnimatedFile(const std::string& firstFrame)
{
    std::string header(36, '\0');
    std::string body = "ACON" + Chunk("anih", header) + Chunk("LIST", "fram" + Chunk("icon", firstFrame));
    return Chunk("RIFF", body);
}

// The file is 86 bytes: 22 of directory, 40 of bitmap header, 16 of colour and 8 of mask. The
// damage done in RefusesMalformedFiles counts on these positions.
const std::string kAlphaCursor = CursorFile(2, 2, 1, 0,
    Bitmap(2, 32, {}, { Pixels32({ 0x80FF0000u, 0xFF00FF00u }), Pixels32({ 0x00000000u, 0xFF0000FFu }) },
        { "00", "00" }));

TEST(WinCursor, DecodesCursorFilesOfEveryDepthItKnows)
{
    struct Case {
        const char* name;
        std::string file;
        int width, height, hotX, hotY;
        std::vector<std::uint32_t> argb;
    };
    // In the monochrome case colour and mask bits combine per pixel: 1 and 0 give white, 0 and 0
    // black, 1 and 1 (inverted) becomes black, 0 and 1 transparent. A 32-bit image whose alpha
    // bytes are all zero takes its opacity from the mask instead. A hot spot of (50, 70) in a 2 by
    // 2 image is held to (1, 1).
    const Case cases[] = {
        { "32-bit with alpha", kAlphaCursor, 2, 2, 1, 0,
            { 0x80FF0000u, 0xFF00FF00u, 0x00000000u, 0xFF0000FFu } },
        { "32-bit without alpha takes the mask",
            CursorFile(2, 1, 0, 0, Bitmap(2, 32, {}, { Pixels32({ 0x00000000u, 0x00445566u }) }, { "10" })),
            2, 1, 0, 0, { 0x00000000u, 0xFF445566u } },
        { "monochrome: white, black, inverted, transparent",
            CursorFile(8, 1, 3, 0,
                Bitmap(8, 1, { 0x00000000u, 0x00FFFFFFu }, { std::string(1, char(0b10100000)) },
                    { "00110000" })),
            8, 1, 3, 0,
            { 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                0xFF000000u } },
        { "4-bit palette",
            CursorFile(
                2, 1, 0, 0, Bitmap(2, 4, std::vector<std::uint32_t>(16, 0x0000FF00u), { "\x01" }, { "00" })),
            2, 1, 0, 0, { 0xFF00FF00u, 0xFF00FF00u } },
        { "24-bit", CursorFile(1, 1, 0, 0, Bitmap(1, 24, {}, { "\x03\x02\x01" }, { "0" })), 1, 1, 0, 0,
            { 0xFF010203u } },
        { "hot spot held inside the image",
            CursorFile(
                2, 2, 50, 70, Bitmap(2, 32, {}, { Pixels32({ 1, 2 }), Pixels32({ 3, 4 }) }, { "00", "00" })),
            2, 2, 1, 1, { 0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u } },
        { "first frame of an animated cursor", AnimatedFile(kAlphaCursor), 2, 2, 1, 0,
            { 0x80FF0000u, 0xFF00FF00u, 0x00000000u, 0xFF0000FFu } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = compat::DecodeCursorFile(c.file);
        // This has to be fatal, because the checks below dereference the image.
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->hotX, c.hotX);
        EXPECT_EQ(image->hotY, c.hotY);
        EXPECT_EQ(image->argb, c.argb);
    }
}

TEST(WinCursor, RefusesMalformedFiles)
{
    std::string png = CursorFile(2, 2, 0, 0, "\x89PNG\r\n\x1a\n" + std::string(40, '\0'));
    std::string badDepth = kAlphaCursor;
    // The bitmap starts at 22 and its depth sits 14 bytes in; the compression field is at 16 and
    // the width at 4.
    badDepth[22 + 14] = 16;
    std::string compressed = kAlphaCursor;
    compressed[22 + 16] = 3;
    std::string hugeCount = kAlphaCursor;
    // Both count bytes are set, so the header claims 65535 entries of 16 bytes, about a megabyte
    // of directory in an 86-byte file.
    hugeCount[4] = char(0xFF);
    hugeCount[5] = char(0xFF);
    std::string offsetOutside = kAlphaCursor;
    // The low byte of the image offset goes from 22 to 255, past the end of the file.
    offsetOutside[18] = char(0xFF);
    std::string zeroWidth = kAlphaCursor;
    zeroWidth[22 + 4] = 0;
    std::string brokenAnimation = AnimatedFile(kAlphaCursor);
    brokenAnimation[16] = char(0xFF); // the first chunk claims more than the file has
    // Cutting 12 bytes from the end removes the whole 8-byte mask and the last colour pixel.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "truncated header", kAlphaCursor.substr(0, 5) },
        { "truncated pixels", kAlphaCursor.substr(0, kAlphaCursor.size() - 12) },
        { "PNG image", png },
        { "16-bit depth", badDepth },
        { "compressed bitmap", compressed },
        { "more entries than the file holds", hugeCount },
        { "image offset outside the file", offsetOutside },
        { "zero width", zeroWidth },
        { "animated cursor with a broken chunk", brokenAnimation },
        { "animated cursor without frames", Chunk("RIFF", "ACON" + Chunk("anih", std::string(36, '\0'))) },
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(compat::DecodeCursorFile(file).has_value());
    }
}

TEST(WinCursor, DamagedFilesNeverReadOutsideTheData)
{
    const std::string valid[] = { kAlphaCursor, AnimatedFile(kAlphaCursor),
        CursorFile(8, 1, 0, 0,
            Bitmap(8, 8, std::vector<std::uint32_t>(256, 0x00808080u), { std::string(8, '\x7f') },
                { "01010101" })) };
    // A fixed seed makes every run damage the same bytes, so a failure can be repeated. The
    // generator relies on unsigned arithmetic wrapping at 32 bits.
    std::uint32_t seed = 12345;
    for (const std::string& file : valid) {
        // Every cut of the file, and the file with bytes overwritten here and there; under the
        // address sanitizer any read past the data stops the test.
        for (std::size_t length = 0; length < file.size(); ++length) {
            auto image = compat::DecodeCursorFile(std::string_view(file).substr(0, length));
            // A damaged file may still decode, for instance when only a colour changed. What must
            // hold then is that the pixel count fits the stated size.
            if (image) {
                EXPECT_EQ(image->argb.size(), std::size_t(image->width) * image->height);
            }
        }
        for (int round = 0; round < 2000; ++round) {
            std::string damaged = file;
            for (int flips = 0; flips < 3; ++flips) {
                seed = seed * 1103515245u + 12345u;
                damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 24);
            }
            auto image = compat::DecodeCursorFile(damaged);
            if (image) {
                EXPECT_EQ(image->argb.size(), std::size_t(image->width) * image->height);
            }
        }
    }
}

TEST(WinCursor, HandlesWorkWithOrWithoutADisplayThatShowsCursors)
{
    // The last argument 0 keeps a driver that is already chosen; otherwise the offscreen one lets
    // the test run without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand) << "system cursors are shared";
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), hand);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_TRUE(DestroyCursor(hand));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), hand) << "a shared cursor survives DestroyCursor";

    // 32 pixels at one bit each take 4 bytes a row. AND bits of 1 with XOR bits of 0 leave the
    // screen as it is, so this cursor is fully transparent.
    std::vector<std::uint8_t> andPlane(32 * 4, 0xFF);
    std::vector<std::uint8_t> xorPlane(32 * 4, 0x00);
    HCURSOR drawn = CreateCursor(nullptr, 15, 10, 32, 32, andPlane.data(), xorPlane.data());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 32, 32, nullptr, xorPlane.data()), nullptr);

    testing_support::TempDir dir;
    auto file = dir.write("sub/hand.cur", kAlphaCursor);
    // Only the last separator is a backslash, so loading works only if Windows separators are
    // translated in a Unix path.
    std::string programPath = (dir.path() / "sub").string() + "\\hand.cur";
    HCURSOR loaded = LoadCursorFromFileW(compat::Utf8ToUtf16(programPath).c_str());
    EXPECT_NE(loaded, nullptr);
    EXPECT_EQ(LoadCursorFromFileW(u"/no/such/file.cur"), nullptr);

    // SetCursor returns the cursor it replaces, so each line checks the one before it and their
    // order matters. The first expects null because nothing was set yet.
    EXPECT_EQ(SetCursor(drawn), nullptr);
    EXPECT_EQ(SetCursor(hand), drawn);
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    // The hand is the current cursor by now, so neither of the two destroyed here is in use.
    EXPECT_TRUE(DestroyCursor(drawn));
    EXPECT_TRUE(DestroyCursor(loaded));
    EXPECT_EQ(SetCursor(nullptr), hand);
}

} // namespace

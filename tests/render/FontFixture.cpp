/*
 * Draws a strip of glyphs in memory, encodes it as a PNG and writes it beside a font descriptor
 * that cuts it into letters. The caller's directory has to be mounted before kFontPath can be
 * opened through it. Tests work out their expected positions from the advances, kerning, ascent
 * and height given here, so changing one of these moves their numbers.
 */
#include "render/FontFixture.h"

#include <png.h>

namespace render_test {

const char* const kFontPath = "fonts\\test.txt";

namespace {

constexpr int kImageWidth = 48;
constexpr int kImageHeight = 8;

// Glyph i covers x 6i to 6i + 4 of the image; each has its own pattern of holes so that the
// pictures tell them apart.
std::string GlyphImage()
{
    PngSpec layout;
    layout.width = kImageWidth;
    layout.height = kImageHeight;
    layout.colourType = PNG_COLOR_TYPE_RGBA;
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            const int glyph = x / 6;
            // Column 5 of each cell stays empty as a gap. Glyph 1 has period 4, so its row 0 has
            // its hole at column 3 and row 1 at column 2.
            const bool solid = x % 6 < 5 && (x % 6 + y + glyph) % (glyph + 3) != 0;
            const std::uint8_t value = solid ? 255 : 0;
            layout.rows.insert(layout.rows.end(), { value, value, value, value });
        }
    }
    return EncodePng(layout);
}

} // namespace

void WriteTestFont(const testing_support::TempDir& dir, const std::string& extra)
{
    dir.write("fonts/glyphs.png", GlyphImage());
    // The text ends with a newline, so extra starts on a line of its own and can add to or
    // override the layers above it.
    dir.write("fonts/test.txt", R"(# the test font
Encoding utf8;
SetDefaultPointSize 12;
Define Letters ('A' 'B' 'V' '?' '^' 'é');
Define Boxes ((0 0 5 8) (6 0 5 8) (12 0 5 8) (18 0 5 8) (24 0 5 8) (30 0 5 8));
CreateLayer Shadow;
LayerSetImage Shadow 'glyphs.png';
LayerSetImageMap Shadow Letters Boxes;
LayerSetOffset Shadow (1 1);
LayerSetColorMult Shadow 0x80000000;
LayerSetAscent Shadow 7;
CreateLayer main;
LayerSetImage Main "glyphs.png";
LayerSetAscent Main 7;
LayerSetHeight Main 10;
LayerSetImageMap Main Letters Boxes;
LayerSetCharWidths Main (' ') (4);
LayerSetCharWidths Main Letters (6, 6, 6, 6, 6, 6);
LayerSetKerningPairs Main ('AV' 'VA') (-2 -1);
)" + extra);
}

} // namespace render_test

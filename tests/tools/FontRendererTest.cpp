/*
 * Renders a font from a style or an XML recipe into a temporary folder and checks what comes out.
 * The first test mounts that folder, loads the descriptor through the engine and compares its
 * widths and ascent with a FreeType face opened separately at the same pixel size. The second
 * feeds in faulty recipes and checks the error text and what was written before the failure.
 */
#include "tools/MountedData.h"

#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"
#include "tools/content/FontFaces.h"
#include "tools/content/FontRenderer.h"

#include "vorn/_quodle/font/FontLayer.h"
#include "vorn/_quodle/font/ImageFont.h"

#include <gtest/gtest.h>

using testing_support::TempDir;
using tools_test::MountedData;

namespace {

// The face must already have its pixel size set. FreeType gives the advance in 64ths of a pixel,
// so 704 >> 6 yields 11.
int Advance(FT_Face face, unsigned code)
{
    EXPECT_EQ(FT_Load_Char(face, code, FT_LOAD_DEFAULT), 0);
    return static_cast<int>(face->glyph->advance.x >> 6);
}

} // namespace

// The descriptor and atlas load through the engine's font loader, and what the game measures is
// what FreeType laid out, for the characters the descriptor must quote with care as well.
TEST(FontRenderer, TheEngineLoadsTheFontWithFreeTypesMetrics)
{
    content::FontStyle style;
    style.face = "DejaVuSans";
    style.size = 18;
    style.outline = 1;
    style.shadowX = 2;
    style.shadowY = 2;
    const content::RenderedFont font = content::RenderFont(style, KORVANE_FONT_FOLDER, "body.png");
    TempDir dir;
    dir.write("fonts/body.txt", font.descriptor);
    dir.write("fonts/body.png", font.picture);

    // Stands before the load so that a message box raised during it is recorded.
    testing_support::MessageBoxRecorder boxes;
    MountedData data(dir.path());
    boost::intrusive_ptr<Quodle::ImageFont> loaded(new Quodle::ImageFont("fonts\\body.txt", true));
    ASSERT_TRUE(loaded->HasValidData());
    EXPECT_TRUE(boxes.boxes().empty());
    // The outline and shadow share one layer, RIM, whose offset equals shadowX.
    ASSERT_EQ(loaded->mFontData->mLayers.size(), 2u);
    EXPECT_EQ(loaded->mFontData->mLayers[0]->mName, "RIM");
    EXPECT_EQ(loaded->mFontData->mLayers[0]->mOffsetX, 2);
    EXPECT_EQ(loaded->mFontData->mLayers[1]->mName, "MAIN");

    FT_Face face = content::OpenFace(KORVANE_FONT_FOLDER, "DejaVuSans");
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 18), 0);
    EXPECT_EQ(loaded->mAscent, face->size->metrics.ascender >> 6);
    const struct {
        const char* text;
        unsigned code;
    } characters[] = { { "H", 'H' }, { "'", '\'' }, { "\"", '"' }, { "\\", '\\' }, { "(", '(' }, { "#", '#' },
        { ";", ';' }, { "\xc3\xa9", 0xe9 }, { "\xe2\x80\x94", 0x2014 }, { "\xc5\x81", 0x141 }, { "\xc5\x93", 0x153 },
        { "\xc8\x99", 0x219 } };
    // Text goes in as UTF-8 and the code is its code point: c3 a9 is 0xe9. Widths must equal the
    // bare advance, so the outline must not widen them.
    for (const auto& c : characters)
        EXPECT_EQ(loaded->StringWidth(c.text, -1), Advance(face, c.code)) << c.text;
    // A character the font has no glyph for takes no room.
    EXPECT_EQ(loaded->StringWidth("\xe4\xb8\xad", -1), 0);
}

TEST(FontRenderer, RecipeFaultsNameTheFileAndLine)
{
    TempDir dir;
    // The unknown face stands on the third line, hence the ":3" expected below.
    const auto recipe = dir.write("fonts.xml", "<Fonts>\n<Font name=\"fonts/a\" size=\"12\"/>\n<Font name=\"fonts/b\" face=\"NoSuchFace\"/>\n</Fonts>");
    try {
        content::RenderFontRecipe(recipe, KORVANE_FONT_FOLDER, dir / "out");
        FAIL() << "a missing face was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("fonts.xml:3"), std::string::npos) << error.what();
    }
    // Fonts listed before the faulty one are already written and stay.
    EXPECT_TRUE(std::filesystem::exists(dir / "out/fonts/a.txt"));
    // A name that climbs out of the output folder must be refused.
    const auto escape = dir.write("bad.xml", "<Fonts><Font name=\"../a\"/></Fonts>");
    EXPECT_THROW(content::RenderFontRecipe(escape, KORVANE_FONT_FOLDER, dir / "out"), std::runtime_error);
}

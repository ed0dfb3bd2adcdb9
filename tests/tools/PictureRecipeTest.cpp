/*
 * Draws picture recipes from short XML texts and checks the result at three levels: single pixels
 * of a surface in memory, the messages of refused recipes, and the written files as the engine's
 * image library opens them. The recipe text is wrapped by one helper, which also fixes the line
 * number that the fault messages must give. Expected pixels and sizes follow from the numbers in
 * each recipe, so a change to one needs a change to the other.
 */
#include "tools/MountedData.h"

#include "support/TempDir.h"
#include "tools/content/PictureRecipe.h"

#include "vorn/_quodle/image/ImageLib.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

using testing_support::TempDir;
using tools_test::MountedData;

namespace {

std::filesystem::path Recipe(const TempDir& dir, const std::string& body)
{
    return dir.write("pictures.xml", "<Pictures>\n" + body + "\n</Pictures>");
}

std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y)
{
    // Cairo may still hold drawing back, and the flush makes the pixel memory current before it is
    // read directly.
    cairo_surface_flush(surface);
    // The stride counts bytes, so the row is found before the cast and x then steps in whole
    // 32-bit pixels. The value reads as alpha, red, green, blue from the top byte down; x and y
    // must lie inside the surface.
    return reinterpret_cast<const std::uint32_t*>(
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface))[x];
}

} // namespace

TEST(PictureRecipe, ShapesTemplatesAndRepeatsDrawWhereTheirExpressionsSay)
{
    TempDir dir;
    content::PictureRecipe recipe(Recipe(dir, R"XML(
<Color id="base" value="#204080"/>
<Template id="dot"><Rect x="x" y="2" w="2" h="2" fill="light(base, 1)"/></Template>
<Picture name="p" width="20" height="10" background="base">
  <Repeat count="3" var="n"><Use template="dot" x="n*6"/></Repeat>
  <Rect x="width-2" y="height-2" w="2" h="2" fill="mix(#000000, #ff0000, 0.5)"/>
</Picture>)XML"),
        KORVANE_FONT_FOLDER);
    content::Scope scope;
    content::Surface surface = recipe.Draw(*recipe.Elements("Picture")[0], 20, 10, scope);
    EXPECT_EQ(PixelAt(surface.get(), 0, 0), 0xff204080u);
    // The repeat runs n through 0, 1 and 2, which puts the 2 by 2 squares at x = 0, 6 and 12. Each
    // probe hits the lower right pixel of a square, and light(base, 1) is full white.
    for (int x : { 0, 6, 12 })
        EXPECT_EQ(PixelAt(surface.get(), x + 1, 3), 0xffffffffu) << x;
    // Column 4 lies in the gap between the squares that cover columns 0 to 1 and 6 to 7.
    EXPECT_EQ(PixelAt(surface.get(), 4, 3), 0xff204080u);
    // The corner square covers columns 18 to 19 and rows 8 to 9. Half of red 255 is 127.5, which
    // comes out as 0x80.
    EXPECT_EQ(PixelAt(surface.get(), 19, 9), 0xff800000u);
}

TEST(PictureRecipe, FaultsNameTheLineOfTheRecipe)
{
    const struct {
        const char* body;
        const char* expected;
    } cases[] = {
        { "<Picture name=\"p\" width=\"4\" height=\"4\"><Rect w=\"1\"/></Picture>", "Rect needs \"h\"" },
        { "<Picture name=\"p\" width=\"4\" height=\"4\"><Rect w=\"1\" h=\"2*(3\"/></Picture>", "missing ')'" },
        { "<Picture name=\"p\" width=\"4\" height=\"4\"><Rect w=\"q\" h=\"1\"/></Picture>", "unknown name q" },
        { "<Picture name=\"p\" width=\"4\" height=\"4\"><Circle r=\"1\" fill=\"#12345\"/></Picture>", "bad colour" },
        { "<Picture name=\"p\" width=\"4\" height=\"4\"><Circle r=\"1\" fill=\"@none\"/></Picture>", "unknown gradient" },
        { "<Picture name=\"p\" width=\"4\" height=\"4\"><Use template=\"x\"/></Picture>", "unknown template" },
        { "<Picture name=\"p\" width=\"4\" height=\"4\"><Path d=\"10 10\"/></Picture>", "command letter" },
        { "<Picture name=\"p\" width=\"4\" height=\"4\"><Blob/></Picture>", "unknown element Blob" },
        { "<Picture name=\"../p\" width=\"4\" height=\"4\"/>", "inside the data folder" },
        { "<Color id=\"a\" value=\"b\"/><Color id=\"b\" value=\"a\"/><Picture name=\"p\" width=\"1\" height=\"1\" background=\"a\"/>", "circle" },
    };
    for (const auto& c : cases) {
        TempDir dir;
        try {
            // Reading and rendering share the try block, so a fault may come from either step.
            content::PictureRecipe recipe(Recipe(dir, c.body), KORVANE_FONT_FOLDER);
            recipe.RenderPictures(dir / "out");
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("pictures.xml:2: "), std::string::npos) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
}

// A JPEG with its "_" mask is the engine's picture with alpha; frames are laid out as a sheet; the
// same recipe draws the same bytes again.
TEST(PictureRecipe, JpegWithMaskLoadsAsOnePictureWithAlpha)
{
    TempDir dir;
    const auto file = Recipe(dir, R"XML(
<Picture name="images/half" width="32" height="16" format="jpg+mask">
  <Rect x="0" y="0" w="16" h="16" fill="#ffffff"/><Noise amount="0.2"/>
</Picture>
<Picture name="images/sheet" width="8" height="8" frames="6" cols="4"><Circle cx="4" cy="4" r="1+2*t" fill="#ff0000"/></Picture>)XML");
    content::PictureRecipe recipe(file, KORVANE_FONT_FOLDER);
    const std::vector<std::string> written = recipe.RenderPictures(dir / "out");
    EXPECT_EQ(written, (std::vector<std::string> { "images/half.jpg", "images/half_.png", "images/sheet.png" }));
    const std::string first = TempDir::read(dir / "out/images/half.jpg");
    // The recipe contains noise, so equal bytes show that the noise repeats from one run to the
    // next.
    content::PictureRecipe(file, KORVANE_FONT_FOLDER).RenderPictures(dir / "again");
    EXPECT_EQ(TempDir::read(dir / "again/images/half.jpg"), first);

    MountedData data(dir / "out");
    // The name has no extension: the library has to find half.jpg and join half_.png to it by
    // itself.
    auto stream = ImageLib::OpenStreams(vorn::Path("images\\half"), 0x100, nstd::string());
    ASSERT_NE(stream, nullptr);
    Quodle::Image::StreamInfo info;
    stream->GetInfo(info, nullptr);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.format, Quodle::Image::PFxRGBA);
    std::vector<std::uint32_t> pixels(32 * 16);
    ASSERT_TRUE(stream->Read(nullptr, pixels.data(), Quodle::Image::PFxRGBA));
    // Row 8, column 4 is inside the white rectangle, which covers columns 0 to 15, so its alpha is
    // full. Column 28 below was never drawn on and must be clear. The shift leaves only the alpha
    // byte, as JPEG colours need not be exact.
    EXPECT_EQ(pixels[8 * 32 + 4] >> 24, 0xffu);
    EXPECT_EQ(pixels[8 * 32 + 28] >> 24, 0u);

    auto sheet = ImageLib::OpenStreams(vorn::Path("images\\sheet"), 0, nstd::string());
    ASSERT_NE(sheet, nullptr);
    sheet->GetInfo(info, nullptr);
    // Six frames in four columns need two rows: 4 * 8 = 32 wide and 2 * 8 = 16 high.
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 16);
}

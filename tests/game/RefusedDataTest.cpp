/*
 * Feeds the game pictures that are too large and fonts whose glyph rectangles leave their picture,
 * and checks that both are refused with one exact report. A test writes its files, mounts them and
 * passes a load to ExpectReportedOnce, which runs it twice and compares what the application and
 * the log received. The last test takes the largest rectangle that fits, to fix the limit from the
 * other side.
 */
#include "TestGameApp.h"
#include "render/FontFixture.h"
#include "support/LogCapture.h"

#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/_quodle/image/Image.h"

#include <png.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Pictures and fonts the game refuses leave a black screen, an invisible find or no text: each is
// reported as faulty content naming its file, once however often it is asked for.
class RefusedDataTest : public render_test::ImageFilesTest {
protected:
    // What the application and the log heard while the load ran twice.
    void ExpectReportedOnce(const std::function<bool()>& load, const std::string& expected)
    {
        // Made anew for each call, so errors of an earlier case are not counted here.
        game_testing::TestGameApp app;
        testing_support::LogCapture log;
        EXPECT_FALSE(load()) << expected;
        // The second load must fail as well, yet add no second error.
        EXPECT_FALSE(load()) << expected;
        // Stops before the first error is read from an empty list. It leaves this helper only; the
        // caller's loop goes on to its next case.
        ASSERT_EQ(app.errors.size(), 1u) << expected;
        EXPECT_EQ(app.errors[0], expected);
        EXPECT_NE(log.Text().find("Content error: " + expected), std::string::npos) << log.Text();
    }
};

std::string GreyPng(int width, int height)
{
    render_test::PngSpec layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = PNG_COLOR_TYPE_GRAY;
    // One byte for a grey pixel, without padding: 16385 x 1 takes 16385 bytes. The sides are
    // widened before they are multiplied, so the product is not formed in int.
    layout.rows.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x80);
    return render_test::EncodePng(layout);
}

} // namespace

TEST_F(RefusedDataTest, PicturesRefusedForTheirSizeAreReportedWithTheirFile)
{
    // One pixel over the side limit of 16384 and far below 64 million pixels, so the side alone is
    // the reason for the refusal.
    Write("levels/refused_wide.png", GreyPng(16385, 1));
    Write("levels/refused_tall.jpg", render_test::EncodeJpeg(1, 16385, 1, std::vector<std::uint8_t>(16385)));
    Mount();
    const struct {
        // Asked for without extension and with a backslash; the report names the file found, with
        // its extension and a forward slash.
        const char* name;
        const char* report;
    } cases[] = {
        { "levels\\refused_wide",
            "levels/refused_wide.png: a picture of 16385 x 1 pixels is refused (at most 16384 pixels a side "
            "and 64 million pixels)" },
        { "levels\\refused_tall",
            "levels/refused_tall.jpg: a picture of 1 x 16385 pixels is refused (at most 16384 pixels a side "
            "and 64 million pixels)" },
    };
    for (const auto& c : cases)
        ExpectReportedOnce([&] { return Quodle::Image::Get(c.name) != nullptr; }, c.report);
}

TEST_F(RefusedDataTest, FontsWhoseGlyphsLieOutsideTheirPictureAreReportedWithTheirFile)
{
    // The test font's picture is 48 x 8; the command is appended to its line 20.
    const struct {
        // Left, top, width and height. 44 + 5 = 49 passes the width of 48, and 1 + 8 = 9 the
        // height of 8. In 32 bits 2147483600 twice wraps to -96, which a plain comparison of the
        // sum with the height would let through.
        const char* rect;
        const char* what;
    } cases[] = {
        { "(44 0 5 8)", "past the right edge" },
        { "(0 1 5 8)", "past the bottom edge" },
        { "(2147483647 0 5 8)", "a corner at the integer limit" },
        { "(0 0 2147483647 8)", "a width at the integer limit" },
        { "(40 0 2147483647 8)", "a width whose sum with its corner wraps" },
        { "(0 2147483600 1 2147483600)", "a height whose sum with its corner wraps" },
        { "(-1 0 5 8)", "a negative corner" },
        { "(0 0 5 -8)", "a negative height" },
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case its own font file, for a file is reported once a run.
        const std::string folder = "fonts_refused_" + std::to_string(n++);
        render_test::WriteTestFont(mDir, std::string("LayerSetImageMap Main ('B') (") + c.rect + ");");
        // WriteTestFont writes into the fonts folder, so the font and its picture are copied from
        // there to the folder of this case.
        Write(folder + "/test.txt", testing_support::TempDir::read(mDir.path() / "fonts" / "test.txt"));
        Write(folder + "/glyphs.png", testing_support::TempDir::read(mDir.path() / "fonts" / "glyphs.png"));
        Mount();
        const std::string path = folder + "\\test.txt";
        ExpectReportedOnce(
            [&] {
                // A new font object for each call, so the single report does not come from reusing
                // an object that already failed.
                boost::intrusive_ptr<Quodle::ImageFont> font(new Quodle::ImageFont(path.c_str(), false));
                return font->HasValidData();
            },
            "Font " + folder + "/test.txt: Image rectangle out of bounds on Line 20");
    }
}

TEST_F(RefusedDataTest, AGlyphRectangleThatFillsThePictureExactlyIsTaken)
{
    game_testing::TestGameApp app;
    // 0 + 48 and 0 + 8 land exactly on the picture's edges, which still counts as inside.
    render_test::WriteTestFont(mDir, "LayerSetImageMap Main ('B') ((0 0 48 8));");
    Mount();
    boost::intrusive_ptr<Quodle::ImageFont> font(new Quodle::ImageFont(render_test::kFontPath, false));
    EXPECT_TRUE(font->HasValidData());
    EXPECT_TRUE(app.errors.empty());
}

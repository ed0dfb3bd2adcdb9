/*
 * Draws framed and unframed text windows into one picture and compares it with a stored golden
 * image. The fixture first writes a font, a box image and the XML that describes them, then mounts
 * the folder, loads the resources and creates the app; each step relies on the ones before it. The
 * test then sets up its windows and draws them together.
 */
#include "game/FrameTest.h"

#include "Game/InfoTextWindow.h"
#include "GameApp.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

#include <png.h>

namespace {

class InfoTextWindowTest : public game_testing::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Quodle::LinkShellResourceKinds();
        render_test::WriteTestFont(mDir);
        // A frame of 8-pixel borders around an 8-pixel centre, each part its own colour.
        render_test::PngSpec frame;
        frame.width = 24;
        frame.height = 24;
        frame.colourType = PNG_COLOR_TYPE_RGBA;
        // The 24 pixels make three cells of 8 each way. Pixel (3, 20) is in column 0, row 2, a
        // corner; (10, 3) is in column 1, row 0, an edge.
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const int column = x / 8, row = y / 8;
                const bool centre = column == 1 && row == 1;
                const bool corner = column != 1 && row != 1;
                const std::uint8_t r = centre ? 30 : corner ? 200 : 60;
                // On the edges green climbs from 110 to 138 over each 8 pixels across, so a
                // stretched edge looks different from a repeated one.
                const std::uint8_t g = centre ? 40 : corner ? 160 : 110 + 4 * (x % 8);
                const std::uint8_t b = centre ? 90 : corner ? 40 : 170;
                frame.rows.insert(frame.rows.end(), { r, g, b, 255 });
            }
        }
        Write("images/box.png", render_test::EncodePng(frame));
        // Both boxes use the same image and rect and differ only in draw_type, which LOOSE leaves
        // out.
        Write("images/gui/boxes/boxes.xml", R"(<Boxes>
  <Box id="DIALOG" image_id="IMAGE_BOX" rect="8 8 8 8" draw_type="scale"/>
  <Box id="LOOSE" image_id="IMAGE_BOX" rect="8 8 8 8"/>
</Boxes>)");
        Write("properties/resources.xml", R"(<ResourceManifest>
  <Resources id="Init">
    <Font id="FONT_TEST" path="fonts/test.txt"/>
    <Image id="IMAGE_BOX" path="images/box.png"/>
  </Resources>
</ResourceManifest>)");
        Mount();
        Quodle::ResourceManager* resources = Quodle::ResourceManager::Create();
        Quodle::ResourceManager::ParseContext context;
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, with
        // mApp still null; reset allows that.
        ASSERT_TRUE(resources->ParseResourceFile("properties\\resources.xml", context)) << context.mError.c_str();
        Quodle::ResourceManager::LoadingCursor cursor;
        ASSERT_TRUE(resources->LoadGroup("Init", cursor)) << cursor.mError.c_str();
        mApp = std::make_unique<GameApp>();
        mApp->LoadLocationList();
    }
    void TearDown() override
    {
        // The app goes before the resource manager, the reverse of the order in which they were
        // made.
        mApp.reset();
        Quodle::ResourceManager::Destroy();
        FrameTest::TearDown();
    }

    std::unique_ptr<GameApp> mApp;
};

TEST_F(InfoTextWindowTest, FramedTextCentredOnAPoint)
{
    InfoTextWindow tiled;
    tiled.Init("AB VA BAB ^FF8040^AVA B^oldclr^ VV AAB BA", "DIALOG", "FONT_TEST", Zeth::Color(255, 255, 255, 255),
        60.0f, kAlignCentre);
    tiled.SetCenter({ 64, 40 });
    // Fatal, unlike the check on the bare window below, because the rest of the test needs the
    // DIALOG box to have been found.
    ASSERT_NE(tiled.Frame()->Frame(), nullptr);
    // 8 more than the width of 60 passed to Init.
    EXPECT_EQ(tiled.TextBox().mWidth, 68);

    InfoTextWindow halfInset;
    halfInset.Init("VAB\nA", "LOOSE", "FONT_TEST", Zeth::Color(255, 220, 120, 255), 0.0f, kAlignRight);
    halfInset.SetCenter({ 64, 104 });

    // Without a box style of its own the window writes only its text.
    InfoTextWindow bare;
    bare.Init("BAB", "NONE", "FONT_TEST", Zeth::Color(120, 255, 120, 255), 0.0f, kAlignLeft);
    bare.SetCenter({ 64, 136 });
    EXPECT_EQ(bare.Frame()->Frame(), nullptr);

    // All three windows are centred on x 64, the middle of the 128-pixel frame, at heights 40, 104
    // and 136, so one golden image covers them all.
    const auto frame = DrawFrame(128, 152, [&](Quodle::Graphics& g) {
        tiled.Draw(g);
        halfInset.Draw(g);
        bare.Draw(g);
    });
    EXPECT_TRUE(MatchesGolden("info_window", frame));
}

} // namespace

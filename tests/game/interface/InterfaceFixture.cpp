/*
 * Brings up a small game for the interface tests and takes it down again. SetUp writes the shared
 * font, picture and box styles and creates the application properties. StartGame, called by the
 * test once its own files are written, adds the string table and resource manifest, mounts the
 * folder, then creates the application and the profile manager. The accessors reach into these
 * shared singletons, so State works only after StartGame.
 */
#include "game/interface/InterfaceFixture.h"
#include "game/ResourceManifest.h"

#include "Profile/ProfileManager.h"

#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/misc/AppProps.h"

#include <png.h>

namespace game_testing {

namespace {

// A frame of 8-pixel borders around an 8-pixel centre, each part its own colour.
std::string FramePicture()
{
    render_test::PngSpec frame;
    frame.width = 24;
    frame.height = 24;
    frame.colourType = PNG_COLOR_TYPE_RGBA;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const int column = x / 8, row = y / 8;
            const bool centre = column == 1 && row == 1;
            const bool corner = column != 1 && row != 1;
            const std::uint8_t r = centre ? 30 : corner ? 200 : 60;
            // On the edges green climbs from 110 to 138 across each 8-pixel cell, so a stretched
            // edge looks different from a repeated one.
            const std::uint8_t g = centre ? 40 : corner ? 160 : 110 + 4 * (x % 8);
            const std::uint8_t b = centre ? 90 : corner ? 40 : 170;
            frame.rows.insert(frame.rows.end(), { r, g, b, 255 });
        }
    }
    return render_test::EncodePng(frame);
}

} // namespace

void InterfaceTest::SetUp()
{
    FrameTest::SetUp();
    Quodle::LinkShellResourceKinds();
    render_test::WriteTestFont(mDir);
    Write("images/box.png", FramePicture());
    Write("images/gui/boxes/boxes.xml", R"(<Boxes>
  <Box id="DIALOG" image_id="IMAGE_BOX" rect="8 8 8 8" draw_type="scale"/>
  <Box id="DIALOG_CHOICE" image_id="IMAGE_BOX" rect="8 8 8 8" draw_type="scale" draw_from="edge"/>
  <Box id="LOOSE" image_id="IMAGE_BOX" rect="8 8 8 8"/>
</Boxes>)");
    vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(mUser.path().c_str(), true));
    vorn::AppProps::Create();
}

void InterfaceTest::StartGame(const std::string& commonStrings, const std::string& resources)
{
    Write("strings/common.str.xml", "<StringTable>" + commonStrings + "</StringTable>");
    Write("properties/resources.xml", R"(<ResourceManifest>
  <Resources id="Init">
    <SetDefaults path="fonts"/>
    <Font id="FONT_TEST" path="test.txt"/>
    <Font id="FONT_DIALOG" path="test.txt"/>
    <Font id="FONT_SPY_OBJ_LIST" path="test.txt"/>
    <Font id="FONT_LOCATION_END" path="test.txt"/>
    <Font id="FONT_STAGE_COMPLETE_SKIP" path="test.txt"/>
    <SetDefaults path=""/>
    <Image id="IMAGE_BOX" path="images/box.png"/>
    <StringTable id="STR_COMMON" path="strings/common.str.xml"/>
)" + resources + R"(
  </Resources>
</ResourceManifest>)");
    // The data folder is mounted only after the strings and the manifest are in it, and the
    // resource group is loaded from there.
    Mount();
    mApp = std::make_unique<GameApp>();
    LoadResourceGroup("Init");
    // A fatal assertion leaves only the function it stands in, so a failed load has to be checked
    // for here before going on.
    if (HasFatalFailure())
        return;
    mApp->LoadLocationList();
    ProfileManager::Create("Profiles.xml");
    State().Mode = GameState::kNormalPlay;
}

void InterfaceTest::TearDown()
{
    // Takes things down in the reverse of the order in which they were created: the profiles
    // before the application, the properties and application info near the end.
    ProfileManager::Destroy();
    mApp.reset();
    Quodle::ResourceManager::Destroy();
    vorn::AppProps::Destroy();
    vorn::AppInfo::Destroy();
    FrameTest::TearDown();
}

vorn::PropertyBag& InterfaceTest::Properties()
{
    return vorn::AppProps::Instance()->Props();
}

GameState& InterfaceTest::State()
{
    // A reference into the current profile, so what a test assigns takes effect in the game at
    // once.
    return ProfileManager::Instance()->EditCurrentProfile().mGameState;
}

void InterfaceTest::MoveMouse(int x, int y)
{
    Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    // Sets the stored position only; no widget is told of a movement.
    manager->mMouseX = x;
    manager->mMouseY = y;
}

} // namespace game_testing

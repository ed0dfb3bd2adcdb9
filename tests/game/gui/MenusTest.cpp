/*
 * Clicks through the options, difficulty and in-game menus and checks what reaches the profile,
 * the master volumes and the owner. MenuTest supplies the surroundings: its Click presses and
 * releases a button with the pointer over it, and its mOwner records the names the windows send
 * back. The volumes and the display adapter are global state, so a test sets them before it builds
 * the window that shows them.
 */
#include "MenuFixture.h"

#include "Game/BoardEvents.h"
#include "Gui/CheckBoxButton.h"
#include "Gui/ChooseDifficulty.h"
#include "Gui/GuiGameMenu.h"
#include "Gui/GuiMenu.h"
#include "Gui/SliderButton.h"
#include "compat/d3d8/AdapterSettings.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/core/Generator.h"
#include "vorn/sound/MasterVolume.h"

using game_testing::MenuTest;

namespace {

// Subscribes on construction, so it must exist before the click that raises the event. It keeps
// one flag per event, which lets a test check the number of announcements too.
struct DifficultyChanges : Zeth::Subscriber<GameEvent_ChangeDifficulty> {
    DifficultyChanges() { Zeth::Generator<GameEvent_ChangeDifficulty>::Connect(this); }
    void OnEvent(GameEvent_ChangeDifficulty& change) override { flags.push_back(change.flag); }
    std::vector<bool> flags;
};

// The name must be that of a slider in the window, since the result of the cast is dereferenced as
// it is.
SliderButton& Slider(GuiWidget& window, const char* name)
{
    return *dynamic_cast<SliderButton*>(window.FindButton(name));
}

} // namespace

// The sliders set the master volumes while they move; only "back" stores them in the profile.
TEST_F(MenuTest, OptionSlidersSetTheVolumesAndBackSavesThem)
{
    ASSERT_TRUE(Profiles().CreateProfile("ANNA", true));
    ASSERT_TRUE(Profiles().SaveAll(true));
    // Two different volumes, so that a slider bound to the wrong one would show.
    vorn::sound::gMusicMasterVolume = 0.5f;
    vorn::sound::gSoundMasterVolume = 1.0f;
    boost::intrusive_ptr<GuiMenu> options(new GuiMenu(&mOwner));
    Quodle::WidgetManager::Instance()->AddWidget(options.get());
    EXPECT_FLOAT_EQ(Slider(*options, "slider_m").GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(Slider(*options, "slider_s").GetValue(), 1.0f);

    SliderButton& music = Slider(*options, "slider_m");
    // The drag is never let go: the volume follows the move itself, and "back" stores it without a
    // release.
    music.MouseDown(50, 20, 0, 1);
    music.MouseDrag(100, 20, 0, 0);
    EXPECT_FLOAT_EQ(vorn::sound::gMusicMasterVolume, 0.25f);
    EXPECT_EQ(Profiles().GetCurrentProfile().MusicVolume, 50) << "not stored yet";

    Click(*options, "back");
    EXPECT_EQ(mOwner.received, std::vector<std::string> { "back" });
    // The profile keeps whole percents: 0.25 of the master volume is 25.
    EXPECT_EQ(Profiles().GetCurrentProfile().MusicVolume, 25);
    EXPECT_FALSE(Profiles().GetCurrentProfile().Changed) << "saved";
    // A second manager is made from the same file name, and Profiles() asks for the instance anew
    // each time, so this 25 was read back and is not left over in memory.
    ProfileManager::Create("Profiles.xml");
    EXPECT_EQ(Profiles().GetCurrentProfile().MusicVolume, 25);
}

// Wide-screen correction is offered only where it changes the picture: on a full screen of another
// shape than the game's. A display of the game's shape, larger or not, only scales it.
// A disabled box's label is drawn faded with it.
TEST_F(MenuTest, WideScreenCorrectionIsDisabledWhereTheDisplayHasTheGamesShape)
{
    // The game's shape is 1024 / 768 = 1.33. 1280 / 960 and 1600 / 1200 give the same, while 1280
    // / 800 = 1.6 and 1920 / 1080 = 1.78 do not.
    const struct {
        UINT width, height;
        bool offered;
    } displays[] = { { 1024, 768, false }, { 1280, 960, false }, { 1600, 1200, false }, { 1280, 800, true },
        { 1920, 1080, true } };
    for (const auto& display : displays) {
        SCOPED_TRACE(std::to_string(display.width) + "x" + std::to_string(display.height));
        compat::d3d8::Adapter().desktop = { display.width, display.height, 60, D3DFMT_X8R8G8B8 };
        // The desktop's mode is the only one the adapter offers.
        compat::d3d8::Adapter().modes = { compat::d3d8::Adapter().desktop };
        auto render = std::make_unique<Quodle::D3DInterface>(nullptr);
        ASSERT_EQ(render->Init(nullptr, 1024, 768, false, nullptr), vorn::Render::RESULT_OK);
        mApp.mRender = render.get();
        boost::intrusive_ptr<GuiMenu> options(new GuiMenu(&mOwner));
        Quodle::WidgetManager::Instance()->AddWidget(options.get());
        EXPECT_EQ(options->FindButton("check_box_WSC")->mDisabled, !display.offered);
        ASSERT_TRUE(options->CheckBoxLabel("check_box_WSC"));
        EXPECT_EQ(
            options->CheckBoxLabel("check_box_WSC")->value, display.offered ? 1.0f : GuiMenu::kDisabledLabel)
            << "the label is drawn as its box";
        // The full-screen box is offered on each of these displays, so its label is never faded.
        EXPECT_EQ(options->CheckBoxLabel("check_box_FS")->value, 1.0f);
        Quodle::WidgetManager::Instance()->RemoveWidget(options.get());
        // The application holds only a plain pointer, which has to be cleared before the render
        // object dies at the end of the round.
        mApp.mRender = nullptr;
    }
    // The adapter is global and the loop leaves it at 1920x1080, which later tests must not find.
    compat::d3d8::ResetAdapter();
}

// With no difficulty chosen, "ok" waits for a radio box; the choice is stored and announced.
TEST_F(MenuTest, DifficultyIsChosenBeforeItCanBeConfirmed)
{
    ASSERT_TRUE(Profiles().CreateProfile("ANNA", true));
    DifficultyChanges changes;
    boost::intrusive_ptr<ChooseDifficulty> window(new ChooseDifficulty(&mOwner));
    EXPECT_TRUE(window->FindButton("choose_difficulty_ok")->mDisabled);
    // Two choices in a row: the second has to uncheck the first, and neither may be announced, as
    // the single flag after "ok" shows.
    Click(*window, "hardcore");
    Click(*window, "advanced");
    EXPECT_FALSE(window->FindButton("choose_difficulty_ok")->mDisabled);
    EXPECT_FALSE(dynamic_cast<CheckBoxButton*>(window->FindButton("hardcore"))->IsChecked());
    EXPECT_TRUE(dynamic_cast<CheckBoxButton*>(window->FindButton("advanced"))->IsChecked());
    Click(*window, "choose_difficulty_ok");
    EXPECT_EQ(Profiles().GetCurrentProfile().mGameState.Difficulty, 1);
    EXPECT_EQ(changes.flags, std::vector<bool> { true });
    EXPECT_EQ(mOwner.received, std::vector<std::string> { "choose_difficulty_ok" });

    // A new window over the same profile starts from the stored choice, so "ok" is open at once.
    boost::intrusive_ptr<ChooseDifficulty> again(new ChooseDifficulty(&mOwner));
    EXPECT_FALSE(again->FindButton("choose_difficulty_ok")->mDisabled);
    EXPECT_TRUE(dynamic_cast<CheckBoxButton*>(again->FindButton("advanced"))->IsChecked());
}

// Leaving and restarting ask first; only the confirmations reach the owner.
TEST_F(MenuTest, TheGameMenuConfirmsBeforeLeavingOrRestarting)
{
    boost::intrusive_ptr<GuiGameMenu> menu(new GuiGameMenu(&mOwner));
    // The button's id has a space, but the name the owner gets has an underscore. In the same way
    // "continue_game" reaches the owner as "back".
    Click(*menu, "reset location");
    auto* question = dynamic_cast<GuiWidget*>(menu->SubWindow());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(mOwner.received.empty());
    Click(*question, "restart_location_cancel");
    EXPECT_EQ(menu->SubWindow(), nullptr);
    // A cancelled question can be asked again, and the cancelling leaves no entry in the list
    // compared below.
    Click(*menu, "reset location");
    Click(*dynamic_cast<GuiWidget*>(menu->SubWindow()), "restart_location_ok");
    Click(*menu, "main_menu");
    Click(*dynamic_cast<GuiWidget*>(menu->SubWindow()), "main_menu_ok");
    Click(*menu, "continue_game");
    EXPECT_EQ(mOwner.received, (std::vector<std::string> { "reset_location", "main_menu", "back" }));
    Click(*menu, "options");
    EXPECT_NE(dynamic_cast<GuiMenu*>(menu->SubWindow()), nullptr);
}

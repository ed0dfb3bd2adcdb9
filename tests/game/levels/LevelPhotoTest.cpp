#include "game/Texts.h"
#include "game/levels/LevelFixture.h"
#include "render/ImageFixtures.h"

#include "Game/BoardEvents.h"
#include "Game/Gui_Board.h"
#include "Game/LocationBoard.h"
#include "GameObjects/GameObject.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"

#include "vorn/core/Generator.h"

namespace {

using game_testing::Texts;
using levels_test::LevelTest;

// The hall offers two photos: the Lamp's, whose picture is named by its record's path and whose
// taking lights the Lamp and finishes the Key, and the Cup's, which runs nothing. Entering the
// hall asks for the Lamp's.
class LevelPhotoTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        const std::string file = "locations/Manor/Hall/gameobjects.xml";
        std::string content = testing_support::TempDir::read(mData.Dir() / file);
        content.insert(content.find("<GameObjects>"), R"(<Photos>
  <Photo name="Lamp" path="photos/lamp"><SetState obj_name="Lamp" state_name="lit"/><SetDone obj_name="Key"/></Photo>
  <Photo name="Cup" path="photos/cup"/>
</Photos>)");
        const std::string enter = "</Enter>";
        content.insert(content.find(enter), R"(<SetPhoto name="Lamp"/>)");
        mData.Write(file, content);
        mData.Write("locations/!Photo/photos/lamp.png",
            render_test::PixelPng(32, 24, false, [](int, int) { return 0xFF3080C0u; }));
        mData.Mount();
        ASSERT_TRUE(Build());
        Show();
        SkipFadeIn();
    }
    enum class Again { kEntered, kResumed, kRestarted };
    // The player leaves the location with the game saved and comes back to it: the location's
    // saved state counts as read from the player's file when resumed, and starts over (as the
    // game menu's "Restart Location" has it) when restarted.
    void Reenter(Again how)
    {
        mBoard->SaveProgress(true);
        Manager().RemoveAllWidgets(false, true);
        mBoard.reset();
        Saved().Valid = how == Again::kResumed;
        if (how == Again::kRestarted)
            ProfileManager::Instance()->ResetLocationState("Manor");
        ASSERT_TRUE(Build());
        Show();
    }
    static LocationState& Saved()
    {
        return *ProfileManager::Instance()->EditCurrentProfile().mGameState.GetLocationState("Manor");
    }
    // The photo button's states asked for.
    static std::vector<std::string> States(const game_testing::EventRecorderOf<GameEvent_Button>& buttons)
    {
        std::vector<std::string> states;
        for (const GameEvent_Button& button : buttons.Of<GameEvent_Button>())
            if (button.name == "photo")
                states.push_back(button.state.c_str());
        return states;
    }
    GameObject& Object(const char* name) const { return *Hall().FindObject(name); }
    std::string Lamp() const { return Object("Lamp").GetStateName().c_str(); }
};

TEST_F(LevelPhotoTest, ThePhotoEventOffersWithdrawsAndFinishesByItsFlags)
{
    const struct {
        const char* offered;
        GameEvent_setPhoto event;
        const char* offeredAfter;
        const char* button; // the photo button's state asked for; "" for none
        const char* lamp;
    } cases[] = {
        { "", { 0, 0, "Hall.Lamp" }, "Hall.Lamp", "need", "dark" },
        { "", { 0, 0, "Hall.Vase" }, "", "", "dark" },
        { "", { 0, 1, "Hall.Lamp" }, "", "", "dark" },
        { "", { 1, 0, "" }, "", "", "dark" },
        // The camera's event at the end of a photo: the record's actions run and the offer ends.
        { "Hall.Lamp", { 1, 0, "" }, "", "no_need", "lit" },
        { "Hall.Cup", { 1, 0, "" }, "", "no_need", "dark" },
        // A "SetPhoto" with "reset" takes back the photo of its name, and only that one.
        { "Hall.Lamp", { 0, 1, "Hall.Lamp" }, "", "no_need", "dark" },
        { "Hall.Lamp", { 0, 1, "Hall.Cup" }, "Hall.Lamp", "", "dark" },
        { "Hall.Lamp", { 0, 0, "Hall.Cup" }, "Hall.Lamp", "", "dark" },
    };
    for (const auto& c : cases) {
        Zeth::RaiseEvent(GameEvent_ChangeState { "Hall.Lamp", "dark", 0, 0.0f });
        Hall().currentPhoto = c.offered;
        game_testing::EventRecorderOf<GameEvent_Button> buttons;
        GameEvent_setPhoto event = c.event;
        Zeth::RaiseEvent(event);
        const std::string row = std::string(c.offered) + " <- " + std::to_string(c.event.taken) + ","
            + std::to_string(c.event.reset) + "," + c.event.name.c_str();
        EXPECT_EQ(Hall().GetPhotoTarget(), c.offeredAfter) << row;
        EXPECT_EQ(Lamp(), c.lamp) << row;
        if (*c.button) {
            ASSERT_EQ(buttons.Of<GameEvent_Button>().size(), 1u) << row;
            EXPECT_EQ(buttons.Of<GameEvent_Button>()[0].state, c.button) << row;
        } else {
            EXPECT_TRUE(buttons.Of<GameEvent_Button>().empty()) << row;
        }
    }
}

TEST_F(LevelPhotoTest, ThePlayerPhotographsTheOfferedLampWithTheCameraButton)
{
    ASSERT_EQ(Hall().GetPhotoTarget(), "Hall.Lamp");
    ASSERT_TRUE(mBoard->mGuiBoard);
    Photo& camera = mBoard->mPhoto;
    game_testing::EventRecorderOf<GameEvent_Button> buttons;

    mBoard->mGuiBoard->OnButton("photo");
    EXPECT_EQ(camera.GetPhase(), Photo::kFlashIn) << "the picture is found by the record's path";
    EXPECT_TRUE(camera.HasPhoto("Hall.Lamp"));
    Update(0.2f);
    EXPECT_EQ(camera.GetPhase(), Photo::kFlashOut);
    Update(0.35f);
    ASSERT_EQ(camera.GetPhase(), Photo::kShown);
    EXPECT_EQ(Lamp(), "dark") << "nothing happens before the photo is put away";
    Click(512, 384);
    EXPECT_EQ(camera.GetPhase(), Photo::kFlying);
    EXPECT_EQ(Lamp(), "lit");
    EXPECT_TRUE(Object("Key").IsFinished());
    EXPECT_EQ(Hall().GetPhotoTarget(), "");
    ASSERT_EQ(buttons.Of<GameEvent_Button>().size(), 1u);
    EXPECT_EQ(buttons.Of<GameEvent_Button>()[0].state, "no_need");
    Update(0.6f);
    EXPECT_EQ(camera.GetPhase(), Photo::kIdle);

    // With nothing offered the camera takes the level as it stands, once.
    mBoard->mGuiBoard->OnButton("photo");
    EXPECT_EQ(camera.GetPhase(), Photo::kFlashIn);
    Update(0.2f);
    Update(0.35f);
    Click(512, 384);
    Update(0.6f);
    mBoard->mGuiBoard->OnButton("photo");
    EXPECT_EQ(camera.GetPhase(), Photo::kIdle) << "the album has the hall already";
    EXPECT_EQ(Texts(camera.Names()), (std::vector<std::string> { "Hall.Lamp", "Hall" }));
}

TEST_F(LevelPhotoTest, APhotographedObjectIsNeverOfferedOrTakenAgain)
{
    Photo* camera = &mBoard->mPhoto;
    mBoard->mGuiBoard->OnButton("photo");
    Update(0.2f);
    Update(0.35f);
    Click(512, 384);
    Update(0.6f);
    ASSERT_EQ(Hall().GetPhotoTarget(), "");

    // An action asks for it again; the camera is pressed as a stale offer would have it.
    Zeth::RaiseEvent(GameEvent_setPhoto { 0, 0, "Hall.Lamp" });
    EXPECT_EQ(Hall().GetPhotoTarget(), "");
    camera->TakeObjectPhoto("Hall.Lamp", "photos/lamp");
    EXPECT_EQ(camera->GetPhase(), Photo::kIdle);
    EXPECT_EQ(Texts(camera->Names()), (std::vector<std::string> { "Hall.Lamp" }));

    // Entering the hall anew runs its offer again; resuming a saved game restores the offer; a
    // restart of the location plays it from its start, but the album keeps its photos.
    for (const Again how : { Again::kEntered, Again::kResumed, Again::kRestarted }) {
        const int row = static_cast<int>(how);
        game_testing::EventRecorderOf<GameEvent_Button> buttons;
        Reenter(how);
        camera = &mBoard->mPhoto;
        EXPECT_EQ(Hall().GetPhotoTarget(), "") << row;
        EXPECT_EQ(States(buttons), (std::vector<std::string> { "no_need" })) << row;
        EXPECT_EQ(Texts(camera->Names()), (std::vector<std::string> { "Hall.Lamp" })) << row;
        if (how == Again::kRestarted) {
            EXPECT_FALSE(Object("Key").IsFinished()) << "the restart plays the location from its start";
        }
    }
}

// What a player's file may hold: an offer saved while its photo was being taken, and a name saved
// twice by a game that took the photo twice.
TEST_F(LevelPhotoTest, ASavedOfferOrAlbumIsMeasuredAgainstTheAlbum)
{
    const struct {
        const char* offer;
        std::vector<const char*> album;
        const char* offeredAfter;
        std::vector<std::string> albumAfter;
    } cases[] = {
        { "Hall.Lamp", { "Hall.Lamp" }, "", { "Hall.Lamp" } },
        { "Hall.Lamp", { "Hall.Cup", "Hall.Lamp", "Hall.Cup", "Hall.Lamp" }, "",
            { "Hall.Cup", "Hall.Lamp" } },
        { "Hall.Lamp", { "Hall.Cup" }, "Hall.Lamp", { "Hall.Cup" } },
    };
    for (const auto& c : cases) {
        Manager().RemoveAllWidgets(false, true);
        mBoard.reset();
        Saved().Photos.clear();
        for (const char* name : c.album)
            Saved().Photos.push_back(name);
        Saved().GetLevelState("Hall")->PhotoId = c.offer;
        Saved().Valid = 1;
        game_testing::EventRecorderOf<GameEvent_Button> buttons;
        ASSERT_TRUE(Build());
        Show();
        const std::string row = std::string(c.offer) + " with " + std::to_string(c.album.size());
        EXPECT_EQ(Hall().GetPhotoTarget(), c.offeredAfter) << row;
        EXPECT_EQ(States(buttons), (std::vector<std::string> { *c.offeredAfter ? "need" : "no_need" }))
            << row;
        mBoard->SaveProgress(true);
        EXPECT_EQ(Texts(Saved().Photos), c.albumAfter) << row;
    }
}

} // namespace

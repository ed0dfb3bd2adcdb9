/*
 * Sends presses and releases to levels and containers and checks who gets them, in what order, and
 * how popups and close-ups open and close. ClickLog listens to the click events and can refuse
 * them, while ScriptCalls shows what the level's script heard. Clicks go straight to a widget's
 * own methods, not through the widget manager. Fades, zooms and delays advance by the Update
 * calls, so the sums of their dt values decide what each check sees.
 */
#include "game/levels/LevelFixture.h"

#include "Game/BoardEvents.h"
#include "Game/Container.h"
#include "Game/LocationBoard.h"
#include "GameObjects/GameObject.h"

#include "vorn/core/Generator.h"

namespace {

using levels_test::LevelTest;
using Strings = std::vector<std::string>;

// Records clicks and their outcome; refuses clicks while asked to.
class ClickLog : public Zeth::Subscriber<GameEvent_MouseClick>, public Zeth::Subscriber<GameEvent_OnMouseUp> {
public:
    ClickLog()
    {
        Zeth::Generator<GameEvent_MouseClick>::Instance().Subscribe(this, 10);
        Zeth::Generator<GameEvent_OnMouseUp>::Instance().Subscribe(this, 0);
    }
    // The generators are shared instances that outlive the log, so both subscriptions have to end
    // with it.
    ~ClickLog() override
    {
        Zeth::Subscriber<GameEvent_MouseClick>::DisconnectAll();
        Zeth::Subscriber<GameEvent_OnMouseUp>::DisconnectAll();
    }
    void OnEvent(GameEvent_MouseClick& click) override
    {
        log.push_back(std::string(click.pressed ? "press " : "release ") + std::to_string(click.x) + ","
            + std::to_string(click.y));
        // The event comes by reference, and clearing its flag is how a subscriber refuses. The
        // click is logged first, so refused ones show up in the log too.
        if (refuse)
            click.allowed = 0;
    }
    void OnEvent(GameEvent_OnMouseUp& up) override { log.push_back(std::string("used ") + std::to_string(up.used)); }

    Strings log;
    bool refuse = false;
};

class LevelInputTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        ASSERT_TRUE(Build());
        Show();
        // The location takes clicks only after its fade-in, so the fade is ended here; the log is
        // then emptied so that each test starts from its own clicks.
        SkipFadeIn();
        mLog.log.clear();
    }
    GameObject& Lamp() { return *Hall().FindObject("Lamp"); }

    ClickLog mLog;
};

TEST_F(LevelInputTest, ClicksReachTheObjectThenTheReleaseEventThenTheScript)
{
    Hall().MouseEnter();
    Hall().MouseDown(100, 100, 0, 1);
    Hall().MouseUp(100, 100, 0, 1);
    EXPECT_EQ(mLog.log, (Strings { "press 100,100", "release 100,100", "used 1" }));
    EXPECT_EQ(ScriptCalls(), (Strings { "down 100,100,0,1", "up 100,100,0,1 lamp lit" }))
        << "the object had its click before the script's hook";

    // A release over nothing is not used; the script hears it all the same.
    Hall().MouseDown(700, 700, 0, 1);
    Hall().MouseUp(700, 700, 0, 1);
    EXPECT_EQ(mLog.log.back(), "used 0");
    // The Lamp is still lit from the first click, hence the same ending although this release hit
    // no object.
    EXPECT_EQ(ScriptCalls().back(), "up 700,700,0,1 lamp lit");
}

TEST_F(LevelInputTest, ARefusedClickReachesNeitherTheObjectNorTheScript)
{
    mLog.refuse = true;
    Hall().MouseEnter();
    Hall().MouseDown(100, 100, 0, 1);
    Hall().MouseUp(100, 100, 0, 1);
    // There is no "used" entry: a refused release does not get as far as the release event.
    EXPECT_EQ(mLog.log, (Strings { "press 100,100", "release 100,100" }));
    EXPECT_TRUE(ScriptCalls().empty());
    EXPECT_EQ(Lamp().GetStateName(), "dark");
}

TEST_F(LevelInputTest, WithClicksNotAllowedTheReleaseRaisesNothingButTheScriptHearsIt)
{
    Hall().clicksAllowed = false;
    Hall().MouseDown(100, 100, 0, 1);
    Hall().MouseUp(100, 100, 0, 1);
    EXPECT_EQ(mLog.log, (Strings { "press 100,100", "release 100,100" }));
    // Unlike a refusal by a subscriber, this hides only the press from the script. The Lamp stays
    // dark, as the object had no click.
    EXPECT_EQ(ScriptCalls(), (Strings { "up 100,100,0,1 lamp dark" }));
}

TEST_F(LevelInputTest, APressOutsideAnOpenPopupLeavesItWhenClicksAreAllowed)
{
    GameEvent_JumpLevel open { "Box" };
    open.popup_open = 1;
    Zeth::RaiseEvent(open);
    Level_Board& box = Box();
    // The first update carries out the jump, the drawing makes the popup ready for clicks, and 0.3
    // seconds let it fade in.
    Update(0.01f);
    Draw();
    Update(0.3f);
    box.MouseDown(10, 10, 0, 1);
    // The location takes the popup's leave as a jump at its next update.
    Update(0.01f);
    EXPECT_TRUE(box.popupFade->running) << "the popup fades out";
    EXPECT_FALSE(box.popupFade->forward);

    // The fade-out runs its course, and one more update lets the location drop the popup, so that
    // it can be opened a second time.
    Update(0.3f);
    Update(0.01f);
    ASSERT_EQ(mBoard->mLocationBoard->GetPopupLevel(), nullptr);
    Zeth::RaiseEvent(open);
    Update(0.01f);
    Draw();
    Update(0.3f);
    box.clicksAllowed = false;
    box.MouseDown(10, 10, 0, 1);
    EXPECT_TRUE(box.popupFade->forward) << "with clicks not allowed a press outside does nothing";
}

TEST_F(LevelInputTest, AContainerOpensByItsObjectRefusesClicksWhileZoomingAndClosesWhenItsObjectsAreDone)
{
    Level_Board& hall = Hall();
    Container& drawer = *hall.containers[0];
    Hall().MouseEnter();
    Hall().MouseDown(300, 300, 0, 1);
    Hall().MouseUp(300, 300, 0, 1);
    ASSERT_TRUE(hall.HasWidget(&drawer)) << "the Chest opened the Drawer";
    EXPECT_FALSE(drawer.IsPointVisible(512, 384)) << "no clicks during the zoom";
    // The two updates add up to 0.45 seconds, after which the zoom is over and the Drawer takes
    // clicks.
    Update(0.2f);
    Update(0.25f);
    EXPECT_TRUE(drawer.IsPointVisible(512, 384));
    EXPECT_FALSE(drawer.IsPointVisible(10, 10)) << "outside its rectangle";

    // A press on the level starts closing an open container.
    drawer.MouseEnter();
    drawer.MouseDown(512, 384, 0, 1);
    // The release runs the Key's SetDone. The Drawer also holds the Glint animation, which does
    // not keep it from asking to close.
    drawer.MouseUp(512, 384, 0, 1);
    EXPECT_TRUE(hall.FindObject("Key")->IsFinished());
    EXPECT_EQ(hall.pendingContainers.size(), 1u) << "its last object done, the container asks to close";
    Update(1.0f);
    Update(0.25f);
    Update(0.25f);
    EXPECT_FALSE(hall.HasWidget(&drawer)) << "it zoomed out and removed itself";

    ASSERT_EQ(hall.boardAnimas.size(), 1u);
    // The event only marks the container; the next update removes it, and the drawer reference
    // must not be used after that.
    Zeth::RaiseEvent(GameEvent_Destroy { "Hall.Drawer" });
    EXPECT_TRUE(drawer.removalMark);
    Update(0.01f);
    EXPECT_TRUE(hall.containers.empty()) << "destroyed for good";
    EXPECT_TRUE(hall.boardAnimas.empty()) << "with the animation layer it held";
}

TEST_F(LevelInputTest, AClickOutsideAContainerWaitsForItsClosePermissionDelay)
{
    Level_Board& hall = Hall();
    Container& drawer = *hall.containers[0];
    // The last value is the delay in seconds before a click outside may close the Drawer. The
    // first such click comes after 0.45 of the 2 seconds, the second after 0.45 + 0.5 + 1.5 =
    // 2.45.
    Zeth::RaiseEvent(GameEvent_Container { "Hall.Drawer", 1, 0.0f, 2.0f });
    ASSERT_TRUE(hall.HasWidget(&drawer));
    Update(0.45f);
    ASSERT_TRUE(drawer.IsPointVisible(512, 384)) << "zoomed in";
    drawer.MouseDown(10, 10, 0, 1);
    Update(0.5f);
    EXPECT_TRUE(hall.HasWidget(&drawer)) << "the delay runs: a click outside leaves it open";

    Update(1.5f);
    drawer.MouseDown(10, 10, 0, 1);
    Update(0.25f);
    Update(0.25f);
    EXPECT_FALSE(hall.HasWidget(&drawer)) << "the delay over, a click outside closes it";

    // Taken off the screen at once while its delay runs, it opens again with no delay left.
    Zeth::RaiseEvent(GameEvent_Container { "Hall.Drawer", 1, 0.0f, 2.0f });
    Update(0.45f);
    // About 1.55 seconds of the delay are left here. If they were carried over, the click 0.45
    // seconds after reopening would leave the Drawer open.
    hall.CloseAllContainers(true);
    Zeth::RaiseEvent(GameEvent_Container { "Hall.Drawer", 1, 0.0f, 0.0f });
    Update(0.45f);
    drawer.MouseDown(10, 10, 0, 1);
    Update(0.25f);
    Update(0.25f);
    EXPECT_FALSE(hall.HasWidget(&drawer));
}

} // namespace

/*
 * Runs a dialog bar on small dialogs written for the test and checks which dialog is on the
 * screen, which lines were announced as passed and in what order. SetUp writes the dialogs and
 * their strings and starts the game before mBar loads the dialogs of "Forest". The tests then
 * mostly ask for dialogs by raised events, move time with GameUpdate and pass lines with clicks,
 * while mEvents records the finish events that Finished() turns into ids. That record runs through
 * the whole test, so an expected list also holds what earlier steps announced.
 */
#include "game/GameEventRecorder.h"
#include "game/interface/InterfaceFixture.h"

#include "Game/BlackBarManager.h"
#include "Game/BoardEvents.h"
#include "Game/Diary/Diary.h"
#include "Game/Game_Board.h"
#include "Game/LocationBoard.h"
#include "Game/SavedLocation.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/core/Debug.h"

#include <gtest/gtest.h>

namespace {

using Recorder = game_testing::EventRecorderOf<GameEvent_OnDlgTxtFinish>;

class BlackBarManagerTest : public game_testing::InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        // Four Text elements and one of another name give four lines. L3 and L4 have no entry in
        // the strings below, yet they count as lines and are announced by id.
        Write("dialogs/talk.xml", R"(<Dialog>
  <Text id="L1" text_pos="160,40" text_width="120" sound="voice1" volume="0.5"/>
  <Text id="L2" text_pos="160,40"/>
  <Text id="L3" text_pos="160,40" color="255,200,120,255"/>
  <Other id="ignored"/>
  <Text id="L4"/>
</Dialog>)");
        // A2 is switched off here in the file itself, so at most A1 and A3 are offered; the tests
        // switch those two with events.
        Write("dialogs/ask.xml", R"(<Dialog>
  <Text id="Q1" text_pos="160,36" text_width="200" color="1,2,3"/>
  <Text id="Q2"/>
  <ChoiceList pos="160,140" width="150">
    <Line id="A1"/>
    <Line id="A2" enable="false"/>
    <Line id="A3"/>
  </ChoiceList>
</Dialog>)");
        Write("dialogs/other.xml", R"(<Dialog><Text id="O1"/><Text id="O2"/></Dialog>)");
        Write("dialogs/refusal.xml", R"(<Dialog><Text id="O1"/></Dialog>)");
        Write("strings/Dialogs/Location_Forest.str.xml", R"(<StringTable>
  <String id="L1" text="AB VA BAB AVA"/>
  <String id="L2" text="BAB"/>
  <String id="Q1" text="AVA B VAB ^FF8040^AB BA^oldclr^ VV A"/>
  <String id="A1" text="AB BA"/>
  <String id="A2" text="VVV"/>
  <String id="A3" text="BA AB VA BAB AVA B"/>
</StringTable>)");
        // The text of O1 comes from the strings handed to StartGame, not from those of the Forest
        // location.
        StartGame(R"(<String id="O1" text="AAA"/>)");
        mBar.LoadLocationDialogs("Forest");
    }

    // Goes through the event system, not through mBar, so it also tests that the bar listens. The
    // delay counts down by the time carried in GameUpdate.
    static void Show(const char* path, float delay = 0.0f)
    {
        GameEvent_Dialog request;
        request.path = path;
        request.delay = delay;
        Zeth::RaiseEvent(request);
    }
    // The point 5,5 does not decide which answer is taken: that follows the place last given to
    // MoveMouse.
    void Click(int button = 0) { mBar.MouseDown(5, 5, button, 1); }
    std::vector<std::string> Finished() const
    {
        std::vector<std::string> ids;
        for (const GameEvent_OnDlgTxtFinish& e : mEvents.Of<GameEvent_OnDlgTxtFinish>())
            ids.emplace_back(e.name.c_str());
        return ids;
    }
    std::string Shown() const
    {
        return mBar.Current() ? std::string(mBar.Current()->Record().path.c_str()) : std::string();
    }

    BlackBarManager mBar;
    Recorder mEvents;
};

using Ids = std::vector<std::string>;

TEST_F(BlackBarManagerTest, ClicksPassTheLinesAndAnnounceThem)
{
    Show("dialogs/talk.xml");
    ASSERT_EQ(Shown(), "dialogs/talk.xml");
    EXPECT_TRUE(mBar.IsBusy());
    EXPECT_EQ(mBar.Current()->LineCount(), 4u);
    EXPECT_TRUE(mBar.IsPointVisible(1, 1));
    // The voice starts on the first drawing; without a sound device it is over at the next one.
    const auto frame = [&] { DrawFrame(64, 64, [&](Quodle::Graphics& g) { mBar.Draw(g); }); };
    frame();
    EXPECT_TRUE(Finished().empty());
    frame();
    frame();
    // The end of the voice arrives as the same kind of event as a passed line, and once only,
    // though two more frames were drawn.
    EXPECT_EQ(Finished(), Ids { "Dialog_Sound_Stopped" });
    Click();
    Click();
    Click();
    // The last line lets the mouse through to the level, whose press passes it.
    EXPECT_FALSE(mBar.IsPointVisible(1, 1));
    mBar.Advance(false);
    EXPECT_EQ(Finished(), (Ids { "Dialog_Sound_Stopped", "L1", "L2", "L3", "L4" }));
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(mBar.IsBusy());
}

TEST_F(BlackBarManagerTest, RequestsWaitInTheQueueOnceEachAndForTheirDelay)
{
    Show("dialogs/talk.xml");
    Show("dialogs/talk.xml");
    Show("dialogs/other.xml");
    Show("dialogs/other.xml");
    Show("dialogs/ask.xml", 2.0f);
    EXPECT_EQ(Shown(), "dialogs/talk.xml");
    mBar.OnClick(true);
    // Skipping all passes the shown dialog and the queued one, which is never shown.
    EXPECT_EQ(Finished(), (Ids { "L1", "L2", "L3", "L4", "O1", "O2" }));
    // A request still waiting for its delay does not make the bar busy, and skipping all does not
    // touch it. It opens when 1.5 + 0.5 reaches its delay of 2.
    EXPECT_FALSE(mBar.IsBusy());
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 1.5f });
    EXPECT_EQ(Shown(), "");
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.5f });
    EXPECT_EQ(Shown(), "dialogs/ask.xml");

    // A dialog that does not open has nothing to show.
    Show("dialogs/none.xml");
    // A path that does not open neither replaces the dialog on the screen nor, asked for again
    // once the bar is empty, leaves anything shown.
    EXPECT_EQ(mBar.Current()->Record().path, "dialogs/ask.xml");
    Click();
    Show("dialogs/none.xml");
    EXPECT_EQ(Shown(), "");
}

TEST_F(BlackBarManagerTest, RequestsWaitWhileTheBoardTakesNoInputAndAreNotLost)
{
    boost::intrusive_ptr<Game_Board> board(new Game_Board);
    board->mLocationBoard = new LocationBoard("Nowhere", nullptr, board.get());
    // The open diary keeps the input.
    board->mDiary = new Diary(nullptr, nullptr);
    board->ShowDiary(1);
    // The bar looks at its owner to learn whether input is taken, so the board must be linked
    // before the requests are made.
    mBar.mOwner = board.get();
    Show("dialogs/talk.xml");
    Show("dialogs/other.xml");
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.1f });
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.1f });
    EXPECT_EQ(Shown(), "");
    // Unlike a delayed request, dialogs held back by the board make the bar busy although none is
    // shown.
    EXPECT_TRUE(mBar.IsBusy());
    board->ShowDiary(2);
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.1f });
    EXPECT_EQ(Shown(), "dialogs/talk.xml");
    mBar.OnClick(true);
    EXPECT_EQ(Finished(), (Ids { "L1", "L2", "L3", "L4", "O1", "O2" }));
    // The fixture's mBar outlives this local board pointer, so the link is cleared before the
    // pointer goes out of scope.
    mBar.mOwner = nullptr;
}

TEST_F(BlackBarManagerTest, HideClosesOnlyTheShownDialog)
{
    Show("dialogs/talk.xml");
    Show("dialogs/other.xml");
    GameEvent_Dialog hide;
    hide.hide = 1;
    hide.path = "dialogs/other.xml";
    Zeth::RaiseEvent(hide);
    // Hiding by the path of a waiting dialog neither closes the shown one nor takes the waiting
    // one out of the queue, as the end of this test shows.
    EXPECT_EQ(Shown(), "dialogs/talk.xml");
    Click();
    hide.path = "dialogs/talk.xml";
    Zeth::RaiseEvent(hide);
    // One line was passed by the click; hiding announces the three that were left, so whoever
    // waits for a line's id still gets it.
    EXPECT_EQ(Finished(), (Ids { "L1", "L2", "L3", "L4" }));
    // The request's own time step brings the queued dialog at once.
    EXPECT_EQ(Shown(), "dialogs/other.xml");
}

TEST_F(BlackBarManagerTest, AnswersAreChosenWithTheMouse)
{
    // The switch is sent before the dialog is open, so the bar has to remember it by path and id.
    // With A2 off in the file and A3 off by this event, one answer remains.
    GameEvent_DialogChoiceList off;
    off.path = "dialogs/ask.xml";
    off.id = "A3";
    off.enable = 0;
    Zeth::RaiseEvent(off);
    Show("dialogs/ask.xml");
    const BlackBar* bar = mBar.Current();
    ASSERT_NE(bar, nullptr);
    // With answers only the first line stays.
    EXPECT_EQ(bar->LineCount(), 1u);
    ASSERT_NE(bar->Choices(), nullptr);
    ASSERT_EQ(bar->Choices()->Choices().size(), 1u);
    EXPECT_TRUE(mBar.IsPointVisible(1, 1));
    // A click beside the answers passes the line and ends the dialog without one.
    MoveMouse(0, 0);
    Click();
    EXPECT_EQ(Finished(), Ids { "Q1" });

    off.enable = 1;
    Zeth::RaiseEvent(off);
    Show("dialogs/ask.xml");
    ASSERT_EQ(mBar.Current()->Choices()->Choices().size(), 2u);
    // A2 is still left out, so index 1 is A3. The point used is just inside the lower left corner
    // of its rectangle.
    const Quodle::TRect<int> second = mBar.Current()->Choices()->Choices()[1].rect;
    MoveMouse(second.mX + 1, second.mY + second.mHeight - 1);
    Click();
    // Q1 is there from the first round: choosing an answer adds the answer's id and does not
    // announce the line again.
    EXPECT_EQ(Finished(), (Ids { "Q1", "A3" }));
    EXPECT_FALSE(mBar.IsBusy());
}

TEST_F(BlackBarManagerTest, CommonDialogsAnnounceOnlyTheirAnswers)
{
    GameEvent_Dialog request;
    request.path = "dialogs/other.xml";
    request.common_dialog = 1;
    request.dont_skip = 1;
    Zeth::RaiseEvent(request);
    ASSERT_TRUE(mBar.Current());
    EXPECT_EQ(mBar.Current()->FirstLine().text->Lines()[0], "AAA");
    // A dialog that may not be skipped ignores plain clicks; the developer's skip passes it.
    Click();
    EXPECT_EQ(mBar.Current()->LineCount(), 2u);
    // The flag is global, so it is put back straight after the click to keep it from reaching
    // other tests.
    vorn::gDeveloperMode = true;
    Click(1);
    vorn::gDeveloperMode = false;
    // This common dialog has no answers, so both of its lines pass without an announcement.
    EXPECT_TRUE(Finished().empty());
    EXPECT_FALSE(mBar.IsBusy());
}

TEST_F(BlackBarManagerTest, SavedAtTheThirdLineItReopensThere)
{
    Show("dialogs/talk.xml");
    Show("dialogs/other.xml");
    Show("dialogs/ask.xml", 3.0f);
    GameEvent_DialogChoiceList off;
    off.path = "dialogs/ask.xml";
    off.id = "A1";
    off.enable = 0;
    Zeth::RaiseEvent(off);
    Click();
    Click();
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 1.0f });
    mBar.SaveState("Forest");

    const LocationState* saved = EditSavedLocation("Forest");
    ASSERT_EQ(saved->DialogList.size(), 2u);
    // Two clicks passed L1 and L2, so 2 lines are to be missed on reopening. The shown dialog is
    // saved first, then the queued one.
    EXPECT_EQ(saved->DialogList[0].miss_the_text, 2);
    EXPECT_EQ(saved->DialogList[1].path, "dialogs/other.xml");
    ASSERT_EQ(saved->GE_Dialogs.size(), 1u);
    // Of the 3 asked for, 1 has run, and the remaining 2 are saved.
    EXPECT_FLOAT_EQ(saved->GE_Dialogs[0].delay, 2.0f);
    ASSERT_EQ(saved->DialogChoiceLists.size(), 1u);

    BlackBarManager again;
    again.LoadLocationDialogs("Forest");
    // Loading takes the dialogs out of the saved location. The new bar is busy with them at once,
    // but shows the first only at the next update, even one of no length.
    EXPECT_TRUE(EditSavedLocation("Forest")->DialogList.empty());
    EXPECT_TRUE(again.IsBusy());
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.0f });
    ASSERT_NE(again.Current(), nullptr);
    EXPECT_EQ(again.Current()->FirstLine().id, "L3");
    again.OnClick(true);
    // L1 and L2 were announced by mBar, the rest by the new bar; no line is announced twice across
    // the save.
    EXPECT_EQ(Finished(), (Ids { "L1", "L2", "L3", "L4", "O1", "O2" }));
}

// A comment on the screen when the game is saved (a quit) has been said: it does not come back
// when the game goes on, and one of two lines goes on at its second; a story's line comes back.
TEST_F(BlackBarManagerTest, ACommentOnTheScreenIsSaidOnceAcrossAQuit)
{
    const struct {
        const char* path;
        bool common;
        const char* lineAfter; // "" when nothing is shown again
    } cases[] = {
        { "dialogs/refusal.xml", true, "" },
        { "dialogs/other.xml", true, "O2" },
        { "dialogs/other.xml", false, "O1" },
    };
    for (const auto& c : cases) {
        {
            BlackBarManager bar;
            bar.LoadLocationDialogs("Forest");
            GameEvent_Dialog request;
            request.path = c.path;
            request.common_dialog = c.common;
            // Request and Step are called on the bar itself, because a raised event would reach
            // the fixture's mBar as well.
            bar.Request(request);
            ASSERT_TRUE(bar.Current()) << c.path;
            bar.SaveState("Forest");
        }
        BlackBarManager again;
        again.LoadLocationDialogs("Forest");
        EXPECT_EQ(again.IsBusy(), *c.lineAfter != 0) << c.path << " " << c.common;
        again.Step(0.0f);
        EXPECT_EQ(again.Current() ? std::string(again.Current()->FirstLine().id.c_str()) : "", c.lineAfter)
            << c.path << " " << c.common;
    }
}

TEST_F(BlackBarManagerTest, DialogLineWithChoices)
{
    Show("dialogs/ask.xml");
    // The mouse is placed before the drawing, 5 below the list's pos of 160,140, so that the
    // picture is compared with the pointer at a known place.
    MoveMouse(160, 145);
    const auto frame = DrawFrame(320, 200, [&](Quodle::Graphics& g) { mBar.Draw(g); });
    EXPECT_TRUE(MatchesGolden("dialog_choices", frame));
}

} // namespace

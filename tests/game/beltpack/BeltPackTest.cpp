/*
 * Drives the item bar at the bottom of the screen the way the game does, with raised records,
 * mouse calls and hand-counted 10 ms frames, and checks items, counts, scrolling, flights, merges,
 * tooltips and saves. A raised record goes into the bar's queue and takes effect in a later
 * UpdateF, so the tests send, run some frames and then look. An item has two counts: owned goes up
 * when a birth begins and shown once the picture has landed in its slot, and a piece in the hand
 * is taken off shown. The first fixture works on the bar's state alone; the one at the end puts
 * the bar in a widget manager and compares pixels of a drawn frame.
 */
#include "game/GameData.h"
#include "game/GameEventRecorder.h"
#include "game/TestGameApp.h"
#include "game/levels/ScreenFixture.h"
#include "game/profile/ProfileTestEnv.h"

#include "Game/BeltPackAnimations.h"
#include "Game/BeltPackDeveloperWidget.h"
#include "Game/BoardEvents.h"
#include "Game/NewBPI_Selectable.h"
#include "Game/NewBeltPackWidget.h"
#include "Game/Selected_Obj.h"
#include "Profile/ProfileManager.h"

#include "vorn/_quodle/widgets/WidgetManager.h"

#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

namespace {

using game_testing::GameData;

// Gives each test its own bar for the location "Forest", built on the "beltpack" fixture data.
class BeltPackTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The data must be mounted first: the bar reads its description while it is constructed,
        // and without one its catalogue stays empty.
        mData.MountFixture("beltpack");
        mBar = new NewBeltPackWidget("Forest");
    }
    // The bar goes while the mounted data and the rest of the fixture still exist.
    void TearDown() override { mBar.reset(); }

    // Raises the record as the game would, not by a call on the bar. Nothing has changed in the
    // bar when this returns; a record without delay needs at least one frame.
    static void Send(std::int32_t kind, const char* id, float delay = 0.0f)
    {
        GameEvent_BeltPack record;
        record.action = kind;
        record.id = id;
        record.delay = delay;
        Zeth::RaiseEvent(record);
    }
    // Frames of 10 ms.
    void Run(float seconds)
    {
        // Adding a half rounds to the nearest frame: 0.46 s gives 46 frames even if the float
        // product falls just below 46, where plain truncation would lose one.
        for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i)
            mBar->UpdateF(1.0f);
    }
    // Runs until nothing waits or moves in the bar, at most a minute.
    void Settle()
    {
        // A record still waiting out its delay counts as unsettled, so the loop runs through
        // delays too. The limit of 6000 frames makes a bar that never comes to rest fail in the
        // checks that follow instead of hanging the test.
        for (int i = 0; i < 6000 && (mBar->IsActionRunning() || !mBar->ActionQueue().empty() || mBar->IsScrolling()); ++i)
            mBar->UpdateF(1.0f);
        // Fifty more frames after the bar has come to rest, for whatever starts only then.
        Run(0.5f);
    }
    // The item ids in bar order, as standard strings that the test library can compare and print.
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        for (int i = 0; i < mBar->GetItemCount(); ++i)
            ids.emplace_back(mBar->GetItem(i)->Info()->id.c_str());
        return ids;
    }
    const GuiNodeButton& Button(const char* name) const
    {
        for (const GuiNodeButtonPtr& button : mBar->Buttons())
            if (button->Name() == name)
                return *button;
        // A missing button throws, which fails the test with the button's name; there is no null
        // to check for at the call.
        throw std::runtime_error(name);
    }

    GameData mData;
    boost::intrusive_ptr<NewBeltPackWidget> mBar;
};

TEST_F(BeltPackTest, TheCatalogueHoldsTheLocationsItemsWithTheirNamesAndMerges)
{
    // The order matters as well as the content: merge targets and saved items refer to a catalogue
    // entry by its index, here 0 for the key and 6 for the map.
    std::vector<std::string> ids;
    for (const NewBeltPackItemInfoPtr& info : mBar->Catalogue())
        ids.emplace_back(info->id.c_str());
    EXPECT_EQ(ids, (std::vector<std::string> { "key", "coin", "rope", "map_a", "map_b", "map_c", "map", "orphan",
                       "to_cave", "hidden" }));
    EXPECT_EQ(mBar->FindCatalogueInfo("key")->tooltip, "Rusty key");
    EXPECT_EQ(mBar->FindCatalogueInfo("map")->partsNeeded, 3);
    // The merge target is the index of the whole in the catalogue, and -1 stands for none.
    EXPECT_EQ(mBar->FindCatalogueInfo("map_c")->mergeTarget, mBar->FindCatalogueIndex("map"));
    EXPECT_EQ(mBar->FindCatalogueInfo("orphan")->mergeTarget, -1) << "a part of nothing never merges";
    EXPECT_EQ(mBar->FindCatalogueIndex("ice"), -1) << "another location's item";
    EXPECT_TRUE(mBar->FindCatalogueInfo("rope")->die1by1);
}

TEST_F(BeltPackTest, SlotsLieAlongTheBarAndTheArrowsFollowTheScroll)
{
    EXPECT_EQ(Quodle::TRect<int>(mBar->mX, mBar->mY, mBar->mWidth, mBar->mHeight), Quodle::TRect<int>(212, 668, 600, 100));
    // Slot centres are relative to the bar and 60 pixels apart: slot 2 lies at 90 + 2 * 60 = 210.
    // Mouse positions given to the bar use the same coordinates.
    EXPECT_EQ(mBar->SlotCentre(0), (TVector2<float> { 90.0f, 30.0f }));
    EXPECT_EQ(mBar->SlotCentre(2), (TVector2<float> { 210.0f, 30.0f }));
    EXPECT_TRUE(mBar->IsSlotIndexVisible(7));
    EXPECT_FALSE(mBar->IsSlotIndexVisible(8));
    EXPECT_FALSE(mBar->IsSlotIndexVisible(-1));

    for (const char* id : { "key", "coin", "rope", "map_a", "map_b", "map_c", "orphan", "to_cave" })
        Send(GameEvent_BeltPack::kBornNoPerformance, id);
    // The queue runs at most one undelayed record a frame, so ten frames are enough for the eight
    // items.
    Run(0.1f);
    ASSERT_EQ(mBar->GetItemCount(), 8);
    EXPECT_TRUE(Button("left").mDisabled);
    EXPECT_TRUE(Button("right").mDisabled) << "eight items fill eight slots";
    mBar->ScrollBy(1);
    EXPECT_EQ(mBar->FirstVisibleSlot(), 0) << "nothing to scroll to";
    mBar->ScrollBy(-1);
    EXPECT_EQ(mBar->FirstVisibleSlot(), 0);

    // Asks for a free slot behind the last item, as an arriving one needs. Eight items and one
    // free slot make nine, one more than fits, so the view moves on by one.
    mBar->ClampScroll(true);
    EXPECT_EQ(mBar->FirstVisibleSlot(), 1) << "room for one more at the end";
    Send(GameEvent_BeltPack::kBornNoPerformance, "map");
    Run(1.0f);
    EXPECT_EQ(mBar->FirstVisibleSlot(), 0) << "back to the start while nothing arrives";
    EXPECT_TRUE(Button("left").mDisabled);
    EXPECT_FALSE(Button("right").mDisabled);
    // Nine items leave exactly one step to the right, so a single press reaches the end and the
    // two arrows swap their states.
    mBar->OnButton("right");
    Run(1.0f);
    EXPECT_EQ(mBar->FirstVisibleSlot(), 1);
    EXPECT_FALSE(Button("left").mDisabled);
    EXPECT_TRUE(Button("right").mDisabled);
    // No frame runs before the check: the first visible slot is where the scroll is heading and
    // changes at once, while the drawn offset catches up over the next frames.
    mBar->OnButton("left");
    EXPECT_EQ(mBar->FirstVisibleSlot(), 0);
}

// The offset eases by a tenth of the distance per 10 ms and snaps once less than half a pixel is left.
TEST_F(BeltPackTest, ScrollingEasesAndSnapsOntoTheSlot)
{
    // Nine items, one more than fits, so that there is one slot of 60 pixels to scroll.
    for (const char* id : { "key", "coin", "rope", "map_a", "map_b", "map_c", "orphan", "to_cave", "map" })
        Send(GameEvent_BeltPack::kBornNoPerformance, id);
    Run(0.1f);
    mBar->ScrollBy(1);
    ASSERT_TRUE(mBar->IsScrolling());
    mBar->UpdateF(1.0f);
    // A tenth of the 60 pixels is covered in the first frame, which leaves the 54 that the loop
    // starts from.
    EXPECT_FLOAT_EQ(mBar->ScrollOffset(), -6.0f);
    float distance = 54.0f;
    int frames = 1;
    while (mBar->IsScrolling() && frames < 200) {
        mBar->UpdateF(1.0f);
        // The offset runs from 0 down to -60, so adding 60 gives the distance still to go.
        const float now = mBar->ScrollOffset() + 60.0f;
        // While the bar still scrolls, a frame must leave nine tenths of the distance. In the
        // frame that ends the scroll the offset jumps to the slot, so the check there is on the
        // distance before it. From 60 pixels, 46 frames leave about 0.47, and the next one snaps.
        if (mBar->IsScrolling())
            EXPECT_NEAR(now, distance * 0.9f, 1e-3f);
        else
            EXPECT_LT(distance, 0.5f) << "snapped from below half a pixel";
        distance = now;
        ++frames;
    }
    EXPECT_EQ(mBar->ScrollOffset(), -60.0f);
    EXPECT_EQ(mBar->FindItem("map") ? 1 : 0, 1);
    // With true the bar jumps to the item without easing, so the offset is right before another
    // frame runs.
    EXPECT_TRUE(mBar->ScrollToItem("key", true));
    EXPECT_EQ(mBar->ScrollOffset(), 0.0f) << "at once";
}

TEST_F(BeltPackTest, CountsUsesAndTheirTexts)
{
    // The key is sent twice on purpose: a silent birth of an item already in the bar adds neither
    // a second entry nor a second piece.
    Send(GameEvent_BeltPack::kBornNoPerformance, "coin");
    Send(GameEvent_BeltPack::kBornNoPerformance, "rope");
    Send(GameEvent_BeltPack::kBornNoPerformance, "key");
    Send(GameEvent_BeltPack::kBornNoPerformance, "key");
    Run(0.1f);
    ASSERT_EQ(Ids(), (std::vector<std::string> { "coin", "rope", "key" })) << "a silent birth adds an item once";
    EXPECT_EQ(mBar->FindItem("coin")->CountText(), "1/ 3");
    EXPECT_EQ(mBar->FindItem("key")->CountText(), "");
    NewBeltPackItem& rope = *mBar->FindItem("rope");
    // Both counts are set by hand, as a silent birth would not add to them. Three pieces also keep
    // the rope in the bar after one use, so the reference stays good for the check below.
    rope.owned = rope.shown = 3;
    EXPECT_EQ(rope.CountText(), "3");

    Send(GameEvent_BeltPack::kDie, "rope");
    // The rope is marked die1by1, so one record takes one piece, 3 to 2. The key is not, and its
    // record removes it from the bar.
    Run(0.02f);
    EXPECT_EQ(rope.owned, 2) << "used one by one";
    Send(GameEvent_BeltPack::kDie, "key");
    Send(GameEvent_BeltPack::kDie, "nothing");
    Send(GameEvent_BeltPack::kAnimation, "nothing");
    Run(0.1f);
    EXPECT_EQ(Ids(), (std::vector<std::string> { "coin", "rope" }));
    EXPECT_TRUE(mBar->ActionQueue().empty()) << "records of unknown items are dropped";
}

TEST_F(BeltPackTest, TheQueueRunsOneRecordAFrameAfterItsDelay)
{
    // The delayed record is queued first but does not hold up the two behind it: they run in the
    // first and second frame, in the order they were sent.
    Send(GameEvent_BeltPack::kBornNoPerformance, "key", 0.5f);
    Send(GameEvent_BeltPack::kBornNoPerformance, "coin");
    Send(GameEvent_BeltPack::kBornNoPerformance, "rope");
    mBar->UpdateF(1.0f);
    EXPECT_EQ(Ids(), (std::vector<std::string> { "coin" }));
    mBar->UpdateF(1.0f);
    EXPECT_EQ(Ids(), (std::vector<std::string> { "coin", "rope" }));
    // Two frames have run already, so this makes 48, still short of the 50 of the delay; the three
    // after it make 51.
    Run(0.46f);
    EXPECT_EQ(mBar->GetItemCount(), 2) << "0.48 s after it was queued";
    Run(0.03f);
    EXPECT_EQ(mBar->GetItemCount(), 3);
}

TEST_F(BeltPackTest, PickingUpGivesAPieceToTheHand)
{
    Send(GameEvent_BeltPack::kBornNoPerformance, "key");
    Send(GameEvent_BeltPack::kBornNoPerformance, "coin");
    Run(0.1f);
    // The middle of slot 0, where the key lies. The coin is in slot 1, at x 150.
    mBar->MouseDown(90, 30, 0, 1);
    ASSERT_EQ(mBar->GetSelectedItem(), mBar->FindItem("key"));
    EXPECT_EQ(mBar->FindItem("key")->shown, 0) << "the picture is in the hand";
    mBar->MouseDown(150, 30, 0, 1);
    EXPECT_EQ(mBar->GetSelectedItem(), nullptr) << "a click on another item only drops the one in hand";
    EXPECT_EQ(mBar->FindItem("key")->shown, 1);
    EXPECT_EQ(mBar->FindItem("coin")->shown, 1);
}

// The item picked up in the bar goes into the level's hand by its "BeltPack." name, and leaves it
// when it is put back; an item the hand lets go of returns to the bar.
TEST_F(BeltPackTest, TheItemInHandFollowsTheBar)
{
    Send(GameEvent_BeltPack::kBornNoPerformance, "key");
    Run(0.1f);
    boost::intrusive_ptr<Selected_Obj> hand(new Selected_Obj);
    // Sync works both ways. A selection in the bar puts this object into the hand, a cleared
    // selection takes it out, and a hand emptied by someone else clears the selection in the bar.
    NewBPI_Selectable held;
    held.Sync(*mBar, *hand);
    EXPECT_EQ(hand->GetHeld(), nullptr);

    mBar->MouseDown(90, 30, 0, 1);
    held.Sync(*mBar, *hand);
    ASSERT_EQ(hand->GetHeld(), &held);
    EXPECT_EQ(held.GetName(), "BeltPack.key");
    EXPECT_TRUE(hand->GetNode()) << "the item's picture at the pointer";
    // An empty id selects nothing and puts the piece back into its slot.
    mBar->SelectItem(nstd::string());
    held.Sync(*mBar, *hand);
    EXPECT_EQ(hand->GetHeld(), nullptr);
    EXPECT_EQ(held.GetName(), "");

    mBar->MouseDown(90, 30, 0, 1);
    held.Sync(*mBar, *hand);
    // Drop changes the hand alone; the bar learns of it in the next Sync, which must read the
    // empty hand as a put-back and not fill it again from the bar's selection.
    hand->Drop();
    held.Sync(*mBar, *hand);
    EXPECT_EQ(mBar->GetSelectedItem(), nullptr) << "dropped from the hand, back in the bar";
    EXPECT_EQ(mBar->FindItem("key")->shown, 1);
    held.Sync(*mBar, *hand);
    EXPECT_EQ(held.Item(), nullptr);
}

// The name shown is the item in hand's, at the pointer, from the first lift on; put back, the bar
// names what is under the mouse at its slot again. A quick player moves and clicks between two
// frames, so each lift comes before the bar has worked out what the mouse points at.
TEST_F(BeltPackTest, TheNameOfTheItemInHandGoesWithItToThePointer)
{
    Send(GameEvent_BeltPack::kBornNoPerformance, "key");
    Send(GameEvent_BeltPack::kBornNoPerformance, "map");
    Run(0.1f);
    using Label = std::vector<std::pair<std::string, Quodle::TPoint<int>>>;
    // Collects what the bar would show for a pointer at this screen position. Texts and points are
    // two lists that belong together by index, so they are paired here to be compared as one.
    const auto label = [this](Quodle::TPoint<int> pointer) {
        vorn::vector<nstd::string> texts;
        vorn::vector<Quodle::TPoint<int>> points;
        mBar->CollectTooltips(texts, points, false, pointer);
        Label shown;
        for (std::size_t i = 0; i < texts.size() && i < points.size(); ++i)
            shown.emplace_back(texts[i].c_str(), points[i]);
        return shown;
    };
    // Slot centres in screen coordinates, the bar's corner at (212, 668) added to the place in the
    // bar: 212 + 90 = 302 for the key, 212 + 150 = 362 for the map, and 668 + 30 = 698 for both.
    const Quodle::TPoint<int> keySlot { 302, 698 };
    const Quodle::TPoint<int> mapSlot { 362, 698 };

    // No frame runs between the move and the click, so the bar has not yet marked the map as
    // pointed at when it is lifted.
    mBar->MouseMove(150, 30);
    mBar->MouseDown(150, 30, 0, 1);
    ASSERT_EQ(mBar->GetSelectedItem(), mBar->FindItem("map"));
    EXPECT_EQ(label({ 362, 640 }), (Label { { "Old map", { 362, 640 } } })) << "the first lift of all";
    Run(0.05f);
    EXPECT_EQ(label({ 600, 200 }), (Label { { "Old map", { 600, 200 } } })) << "carried up into the scene";

    mBar->MouseDown(150, 30, 0, 1);
    EXPECT_EQ(mBar->GetSelectedItem(), nullptr);
    Run(0.05f);
    EXPECT_EQ(label({ 362, 698 }), (Label { { "Old map", mapSlot } })) << "put back and pointed at in its slot";

    // Again without a frame in between: the map is still the item pointed at from the frames
    // before, and the lift itself has to clear that mark.
    mBar->MouseMove(90, 30);
    mBar->MouseDown(90, 30, 0, 1);
    ASSERT_EQ(mBar->GetSelectedItem(), mBar->FindItem("key"));
    EXPECT_EQ(label({ 302, 640 }), (Label { { "Rusty key", { 302, 640 } } })) << "not the map pointed at before";
    EXPECT_FALSE(mBar->FindItem("map")->pointed) << "the map no longer looks pointed at";
    Run(0.05f);
    EXPECT_FALSE(mBar->FindItem("map")->pointed);

    // With two items in the bar x 500 is an empty slot. The click there still puts the key back,
    // and the name must not stay behind at the pointer, which is at 212 + 500 = 712 on the screen.
    mBar->MouseMove(500, 30);
    mBar->MouseDown(500, 30, 0, 1);
    Run(0.05f);
    EXPECT_EQ(label({ 712, 698 }), Label {}) << "put back from an empty slot: no name";
    mBar->MouseMove(90, 30);
    Run(0.05f);
    EXPECT_EQ(label({ 302, 698 }), (Label { { "Rusty key", keySlot } }));
}

TEST_F(BeltPackTest, ALockedJumpItemIgnoresClicks)
{
    game_testing::EventRecorderOf<ObjectActionEvent> jumps;
    Send(GameEvent_BeltPack::kBornNoPerformance, "to_cave");
    Run(0.1f);
    // The item's id in the bar is "to_cave", but it is locked and unlocked by the name of its jump
    // object, "Cave", which is also the name in the event a click raises.
    mBar->SetItemEnabled("Cave", false);
    mBar->MouseDown(90, 30, 0, 1);
    EXPECT_TRUE(jumps.Kinds().empty());
    mBar->SetItemEnabled("Cave", true);
    mBar->MouseDown(90, 30, 0, 1);
    ASSERT_EQ(jumps.Of<ObjectActionEvent>().size(), 1u);
    EXPECT_EQ(jumps.Of<ObjectActionEvent>()[0].name, "Cave");
    EXPECT_EQ(jumps.Of<ObjectActionEvent>()[0].kind, 1);
    // A click on a jump item raises its event and takes nothing into the hand.
    EXPECT_EQ(mBar->GetSelectedItem(), nullptr);
}

// A hidden bar tells whoever asks it to come out how long that takes: the hint waits for it.
TEST_F(BeltPackTest, AskedToShowItselfTheBarTellsHowLongItTakes)
{
    GameEvent_BeltPack show;
    show.action = 0;
    // RaiseEvent returns the record after its listeners have seen it, and the bar answers in the
    // delay field.
    EXPECT_EQ(Zeth::RaiseEvent(show).delay, 0.0f) << "it does not hide";
    mBar->SetAutoHide(true);
    // Two seconds are ample for the bar to slide away. The slide clock runs from 0 in full view to
    // 0.4 s when hidden, so its value is also the time needed to come back.
    Run(2.0f);
    ASSERT_FLOAT_EQ(mBar->SlideClock(), 0.4f) << "hidden";
    // The question is the request as well: the bar starts to come out from here.
    EXPECT_FLOAT_EQ(Zeth::RaiseEvent(show).delay, 0.4f) << "the whole slide";
    Run(0.05f);
    EXPECT_LT(mBar->SlideClock(), 0.4f) << "coming out";
}

// Two things decide whether the bar hides: the setting that the lock flips, and a disabled jump
// item, which keeps the bar in view whatever the setting. Here the setting goes on, off, on, then
// off during the hold, and that last value is what shows once the hold ends.
TEST_F(BeltPackTest, TheLockSwitchesHidingAndADisabledJumpItemHoldsItOff)
{
    mBar->SetAutoHide(true);
    mBar->OnButton("lock");
    EXPECT_FALSE(mBar->IsAutoHide());
    mBar->OnButton("lock");
    EXPECT_TRUE(mBar->IsAutoHide());
    mBar->SetItemEnabled("Cave", false);
    EXPECT_FALSE(mBar->IsAutoHide()) << "kept in view while a jump item is disabled";
    mBar->OnButton("lock");
    EXPECT_FALSE(mBar->IsAutoHide()) << "the lock only changes what comes back";
    mBar->SetItemEnabled("Cave", true);
    EXPECT_FALSE(mBar->IsAutoHide()) << "the lock's last word";
}

// An item is born in mid-screen, grows and fades in, waits, then flies into its slot; only then is
// it counted as shown.
TEST_F(BeltPackTest, BirthFreezeAndFlightIntoTheSlot)
{
    game_testing::EventRecorderOf<GameEvent_ChangeState> states;
    EXPECT_TRUE(mBar->IsIdle());
    Send(GameEvent_BeltPack::kBorn, "map");
    EXPECT_FALSE(mBar->IsIdle()) << "queued";
    // The first frame takes the record from the queue and starts the action; the item is looked
    // for after the second.
    mBar->UpdateF(1.0f);
    ASSERT_TRUE(mBar->IsActionRunning());
    mBar->UpdateF(1.0f);
    const NewBeltPackItemPtr map = mBar->FindItem("map");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->owned, 1);
    EXPECT_EQ(map->shown, 0);
    // With the two frames above this is 0.47 s after the start, still within the freeze; the next
    // ten frames reach 0.57 s, by which time the item has left for its slot.
    Run(0.45f);
    EXPECT_TRUE(states.Kinds().empty()) << "grown, then frozen for 0.3 s";
    Run(0.1f);
    EXPECT_EQ(states.Of<GameEvent_ChangeState>().size(), 1u) << "the Appeared actions run as it leaves";
    EXPECT_EQ(map->shown, 0) << "flying";
    Settle();
    EXPECT_EQ(map->shown, 1);
    EXPECT_TRUE(mBar->IsIdle());

    // Born again while held: one more piece, shown once it has landed.
    Send(GameEvent_BeltPack::kBorn, "map");
    // Five frames into the second birth the new piece is owned but not yet landed, so the two
    // counts differ by one until the bar settles.
    Run(0.05f);
    EXPECT_EQ(map->owned, 2);
    EXPECT_EQ(map->shown, 1);
    Settle();
    EXPECT_EQ(map->shown, 2);
}

// The time grows with the distance but is kept between 0.1 s and 1.1 s. At the pace of 640 pixels
// in 0.55 s, 2000 pixels would take about 1.7 s and are cut to 1.1, and 100 pixels would take
// about 0.09 s and are raised to 0.1.
TEST_F(BeltPackTest, FlightTimesFollowTheDistance)
{
    Send(GameEvent_BeltPack::kBornNoPerformance, "key");
    Run(0.1f);
    NewBeltPackItem& key = *mBar->FindItem("key");
    struct Case {
        TVector2<float> start;
        float duration;
    };
    const TVector2<float> slot = key.SlotPosition();
    for (const Case& c : { Case { { slot.x, slot.y - 2000.0f }, 1.1f }, Case { { slot.x + 100.0f, slot.y }, 0.1f },
             Case { { slot.x, slot.y - 640.0f }, 0.55f } }) {
        FlyToBeltPack flight(key, c.start, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ(flight.Duration(), c.duration);
    }
}

// Three parts in the bar, one of three pieces, scrolled out of view behind other items, merge
// while the bar hides by itself: each part is brought into view, its pieces fly to the centre,
// and the map is born there.
TEST_F(BeltPackTest, AThreePartMergeCompletesWithAutoHideOn)
{
    game_testing::EventRecorderOf<GameEvent_ChangeState> states;
    mBar->SetAutoHide(true);
    // Eight items fill the visible slots, so map_c, born after them, lies in the ninth and has to
    // be scrolled to.
    for (const char* id : { "map_a", "map_b", "key", "coin", "rope", "orphan", "to_cave", "hidden" })
        Send(GameEvent_BeltPack::kBornNoPerformance, id);
    // Performed births, because each of them adds a piece to an item already in the bar; silent
    // ones would leave map_c at one.
    for (int i = 0; i < 3; ++i)
        Send(GameEvent_BeltPack::kBorn, "map_c");
    Settle();
    // The three parts are gone, the other items have closed up in their old order, and the map
    // stands at the end as a new item.
    EXPECT_EQ(Ids(), (std::vector<std::string> { "key", "coin", "rope", "orphan", "to_cave", "hidden", "map" }));
    ASSERT_TRUE(mBar->FindItem("map"));
    EXPECT_EQ(mBar->FindItem("map")->shown, 1);
    // Of the births in this test only the map's runs state changes, and it does so once.
    EXPECT_EQ(states.Of<GameEvent_ChangeState>().size(), 1u);
    EXPECT_TRUE(mBar->IsAutoHide());
}

// Having every kind of part in the bar is not enough: each part must also have all its own pieces.
// map_a and map_b are complete, map_c has one piece of three, so no merge may start.
TEST_F(BeltPackTest, TwoOfThreePartsDoNotMerge)
{
    Send(GameEvent_BeltPack::kBornNoPerformance, "map_a");
    Send(GameEvent_BeltPack::kBornNoPerformance, "map_b");
    Send(GameEvent_BeltPack::kBornNoPerformance, "map_c");
    Settle();
    EXPECT_EQ(Ids(), (std::vector<std::string> { "map_a", "map_b", "map_c" })) << "map_c has one of its three pieces";
}

// Cells of the slot width and 4 pixels, fifteen to a row across 1024 pixels, from y 100.
TEST_F(BeltPackTest, TheDeveloperGridHasItemsBornIntoTheBar)
{
    boost::intrusive_ptr<BeltPackDeveloperWidget> grid(new BeltPackDeveloperWidget(*mBar));
    // A cell is the 60 pixel slot and 4 more, 64 in all. Fifteen cells take 960 of the 1024
    // pixels, and half of the remaining 64 is the left margin of 32. Cell 15 starts the second row
    // at 100 + 64 = 164.
    EXPECT_EQ(grid->Cell(0), Quodle::TRect<int>(32, 100, 64, 64));
    EXPECT_EQ(grid->Cell(15), Quodle::TRect<int>(32, 164, 64, 64));
    // One pixel left of the margin belongs to no cell. Cell 9 holds the last of the ten catalogue
    // items, so the place where cell 10 would lie gives -1 too.
    EXPECT_EQ(grid->CellAt(31, 120), -1);
    EXPECT_EQ(grid->CellAt(32 + 64 * 9 + 3, 120), 9);
    EXPECT_EQ(grid->CellAt(32 + 64 * 10, 120), -1) << "past the catalogue";
    grid->MouseDown(32 + 64 * 2 + 5, 105, 0, 1);
    // The click only queues a performed birth. No frame has run, so the record can still be read
    // from the queue.
    ASSERT_EQ(mBar->ActionQueue().size(), 1u);
    EXPECT_EQ(mBar->ActionQueue()[0].id, "rope");
    EXPECT_EQ(mBar->ActionQueue()[0].action, GameEvent_BeltPack::kBorn);
}

// A save taken while parts fly to the merge point keeps the map instead of its parts, and the
// waiting record; the map's Appeared actions run again when the location comes back.
TEST_F(BeltPackTest, ASaveDuringAMergeKeepsWhatTheMergeWillLeave)
{
    // Saving writes into the current profile, so a profile in normal play has to exist before the
    // bar is asked to save.
    profile_samples::ProfileTestEnv env;
    ProfileManager& profiles = *ProfileManager::Create("Profiles.xml");
    ASSERT_TRUE(profiles.CreateProfile("Ada", true));
    profiles.EditCurrentProfile().mGameState.Mode = GameState::kNormalPlay;
    for (const char* id : { "key", "map_a", "map_b", "map_c" })
        Send(GameEvent_BeltPack::kBornNoPerformance, id);
    Run(0.1f);
    NewBeltPackItem& c = *mBar->FindItem("map_c");
    // The missing pieces are given by hand, which completes the third part and lets the merge
    // begin in the frames below.
    c.owned = c.shown = 3;
    // The delay is far longer than the test runs, so this record is still waiting when the state
    // is saved.
    Send(GameEvent_BeltPack::kBornNoPerformance, "rope", 30.0f);
    Run(0.1f);
    ASSERT_TRUE(mBar->IsActionRunning()) << "merging";
    mBar->SaveState();
    const LocationState& saved = *profiles.EditCurrentProfile().mGameState.GetLocationState("Forest");
    // Saved as catalogue index and number of pieces: one of entry 0 and one of entry 6. The parts,
    // entries 3 to 5, must not appear, or loading would give both them and the map.
    const std::vector<std::pair<std::int32_t, std::int32_t>> pairs(saved.BeltPackItems.begin(), saved.BeltPackItems.end());
    EXPECT_EQ(pairs, (std::vector<std::pair<std::int32_t, std::int32_t>> { { 0, 1 }, { 6, 1 } })) << "key and map";
    EXPECT_EQ(saved.BeltPackItemBorning, "map");
    ASSERT_EQ(saved.GE_BeltPackItems.size(), 1u);
    EXPECT_EQ(saved.GE_BeltPackItems[0].id, "rope");

    game_testing::EventRecorderOf<GameEvent_ChangeState> states;
    // The new bar restores itself from the profile just saved, as it would when the player returns
    // to the location.
    mBar = new NewBeltPackWidget("Forest");
    EXPECT_EQ(Ids(), (std::vector<std::string> { "key", "map" }));
    EXPECT_EQ(mBar->ActionQueue().size(), 1u);
    // Restoring raises nothing by itself. The interrupted birth's actions wait until the bar is
    // added to a manager, and adding it a second time must not repeat them.
    EXPECT_TRUE(states.Kinds().empty());
    Quodle::WidgetManager manager;
    manager.AddWidget(mBar.get());
    EXPECT_EQ(states.Kinds().size(), 1u) << "the map's Appeared actions, once";
    manager.RemoveWidget(mBar.get());
    manager.AddWidget(mBar.get());
    EXPECT_EQ(states.Kinds().size(), 1u);
    manager.RemoveAllWidgets(false, true);
    ProfileManager::Destroy();
}

TEST_F(BeltPackTest, AMissingOrBrokenDescriptionGivesAnEmptyBar)
{
    // Data without any description for the bar. A missing file leaves the bar empty, and it must
    // still stand an update.
    GameData empty;
    empty.Write("strings/none.txt", "");
    empty.Mount();
    boost::intrusive_ptr<NewBeltPackWidget> bar(new NewBeltPackWidget("Forest"));
    EXPECT_TRUE(bar->Catalogue().empty());
    EXPECT_TRUE(bar->Buttons().empty());
    bar->UpdateF(1.0f);

    // Created only now, so the errors it collects are those of the broken file.
    game_testing::TestGameApp app;
    // The text breaks off inside a tag and cannot be parsed. Nothing of the started item may reach
    // the catalogue, and one error names the file.
    empty.Write("locations/!BeltPack/BeltPack.xml", "<BeltPack><BeltPackItems><Item location=\"Forest\" id=\"x\"");
    empty.Mount();
    bar = new NewBeltPackWidget("Forest");
    EXPECT_TRUE(bar->Catalogue().empty());
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_NE(app.errors[0].find("BeltPack.xml"), std::string::npos);
}

// The same bar inside a widget manager, for tests that look at the drawn picture.
class BeltPackFrameTest : public levels_test::ScreenTest {
protected:
    void SetUp() override
    {
        // The base sets up the screen before the bar joins the manager, and TearDown goes the
        // other way round: the bar leaves the manager and is released before the base takes the
        // screen down.
        ScreenTest::SetUp();
        mData.MountFixture("beltpack");
        mBar = new NewBeltPackWidget("Forest");
        mManager.AddWidget(mBar.get());
    }
    void TearDown() override
    {
        mManager.RemoveAllWidgets(false, true);
        mBar.reset();
        ScreenTest::TearDown();
    }

    GameData mData;
    boost::intrusive_ptr<NewBeltPackWidget> mBar;
};

// Slot k's centre lies at (302 + 60 k, 698) on the screen; the picture of an item in the hand is not
// drawn in its slot.
TEST_F(BeltPackFrameTest, ItemsShowInTheirSlots)
{
    for (const char* id : { "key", "to_cave" }) {
        GameEvent_BeltPack record;
        record.action = GameEvent_BeltPack::kBornNoPerformance;
        record.id = id;
        Zeth::RaiseEvent(record);
    }
    // One second of frames, enough for both records to run and the bar to come to rest.
    for (int i = 0; i < 100; ++i)
        mBar->UpdateF(1.0f);
    testing_support::Picture frame = DrawFrame();
    // Slot 2, at 302 + 2 * 60 = 422, holds no item, so its colour is what an empty slot looks
    // like.
    const std::uint32_t empty = frame.At(422, 698);
    EXPECT_NE(frame.At(302, 698), empty) << "the key";
    EXPECT_NE(frame.At(362, 698), empty) << "the jump item";
    // Selecting takes the piece off the shown count, so the slot must draw like the empty one
    // although the key is still owned.
    mBar->SelectItem("key");
    frame = DrawFrame();
    EXPECT_EQ(frame.At(302, 698), empty);
}

} // namespace

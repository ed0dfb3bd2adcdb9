/*
 * Drives GameObject through a small running level, by raising events or calling the object
 * directly, and checks its state, its answers and the events that come back. Objects are built
 * from inline XML, and many tests give each reaction a task list whose id names it, so the
 * recorded task-list events spell out which reactions ran and in what order. Tests usually add
 * objects, call Start, which enters first states, and clear the recorder where earlier events
 * would get in the way. Time moves only through Update, so delays are stepped by hand.
 */
#include "GameEventRecorder.h"
#include "TestCloseUp.h"
#include "TestLevel.h"

#include "Game/GameObj_SelectionManager.h"
#include "Game/HintPoint.h"
#include "GameObjects/SGxObjContainer.h"

#include "support/MessageBoxRecorder.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/misc/MathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using game_testing::GameEventRecorder;
using game_testing::TestLevel;

namespace {

// An object whose every state reaction reports the state it entered as a task-list id.
std::string ThreeStates(const std::string& name = "Door", const std::string& attributes = "")
{
    // Done carries enable="false", so a finished object also ends up disabled.
    return R"(<GameObject name=")" + name + "\" " + attributes + R"(>
        <State name="closed"><TaskList id="closed"/></State>
        <State name="ajar"><TaskList id="ajar"/></State>
        <State name="open"><TaskList id="open"/></State>
        <Done enable="false"><TaskList id="done"/></Done>
    </GameObject>)";
}

std::vector<std::string> Entered(const GameEventRecorder& recorder)
{
    std::vector<std::string> ids;
    for (const GameEvent_TaskList& event : recorder.Of<GameEvent_TaskList>())
        ids.emplace_back(event.id.c_str());
    return ids;
}

// Raises the change event as another object's reaction would. A non-empty state picks the target
// state by name, and otherwise offset steps from the current one; the target needs its level in
// front, as in "Hall.Door".
void Change(const char* target, int offset, float delay = 0.0f, const char* state = "")
{
    Zeth::RaiseEvent(GameEvent_ChangeState { target, state, offset, delay });
}

// Each test gets a fresh recorder and a level whose objects answer to "Hall." names. The order of
// the two members is what connects the recorder first, so it notes an event before the changes
// that event causes.
class GameObjectTest : public ::testing::Test {
protected:
    // Connected first, the recorder sees each event before the level passes it on.
    GameEventRecorder recorder;
    TestLevel level;
};

TEST_F(GameObjectTest, StepsWrapPastEitherEnd)
{
    GameObjectPtr door = level.Add(ThreeStates());
    level.Start();
    ASSERT_EQ(door->GetStateIndex(), 0);

    // With three states, -1 from 0 gives 2, then 1 + 4 = 5 wraps to 2, and 2 - 7 = -5 wraps to 1.
    // A plain remainder would be -2 for the last, so negative steps need an extra turn.
    Change("Hall.Door", -1);
    EXPECT_EQ(door->GetStateIndex(), 2);
    door->ChangeStateByIndex(1);
    Change("Hall.Door", 4);
    EXPECT_EQ(door->GetStateIndex(), 2);
    Change("Hall.Door", -7);
    EXPECT_EQ(door->GetStateIndex(), 1);
    // A step of 0 stays, and re-enters only an object that allows it.
    recorder.Clear();
    Change("Hall.Door", 0);
    EXPECT_TRUE(Entered(recorder).empty());

    GameObjectPtr again = level.Add(ThreeStates("Gate", R"(goto_the_same_state="true")"));
    // This object joins after Start, so it is put into its states by hand; the first call is its
    // first entry.
    again->ChangeStateByIndex(0);
    again->ChangeStateByIndex(1);
    recorder.Clear();
    Change("Hall.Gate", 0);
    EXPECT_EQ(Entered(recorder), std::vector<std::string> { "ajar" });
}

TEST_F(GameObjectTest, TheFirstEntryRunsNoReactionUnlessAsked)
{
    GameObjectPtr door = level.Add(ThreeStates());
    GameObjectPtr eager = level.Add(ThreeStates("Gate", R"(first_state_execute="true")"));
    level.Start();
    EXPECT_EQ(Entered(recorder), std::vector<std::string> { "closed" });

    recorder.Clear();
    // Coming back to state 0 is no longer a first entry, so its reaction runs this time.
    door->ChangeStateByIndex(1);
    door->ChangeStateByIndex(0);
    EXPECT_EQ(Entered(recorder), (std::vector<std::string> { "ajar", "closed" }));
}

TEST_F(GameObjectTest, DelayedChangesWaitForTheirTimeAndKeepTheirOrder)
{
    GameObjectPtr door = level.Add(ThreeStates());
    level.Start();

    // Sent first but due later: the undelayed change overtakes it and takes effect at once, then
    // 0.3 + 0.2 reaches the 0.5 and "open" follows.
    Change("Hall.Door", 0, 0.5f, "open");
    Change("Hall.Door", 0, 0.0f, "ajar");
    EXPECT_EQ(door->GetStateName(), "ajar");
    level.Update(0.3f);
    EXPECT_EQ(door->GetStateName(), "ajar");
    level.Update(0.2f);
    EXPECT_EQ(door->GetStateName(), "open");
}

TEST_F(GameObjectTest, ANameSharedByTwoStatesEntersBothAndKeepsTheLater)
{
    GameObjectPtr lamp = level.Add(R"(<GameObject name="Lamp">
        <State name="off"><TaskList id="first"/></State>
        <State name="lit"><TaskList id="second"/></State>
        <State name="lit"><TaskList id="third"/></State>
    </GameObject>)");
    level.Start();
    // Both states called "lit", indexes 1 and 2, are entered one after the other, so both
    // reactions run and the later index stays.
    Change("Hall.Lamp", 0, 0.0f, "lit");
    EXPECT_EQ(lamp->GetStateIndex(), 2);
    EXPECT_EQ(Entered(recorder), (std::vector<std::string> { "second", "third" }));
    // The current state's name is not entered again.
    recorder.Clear();
    Change("Hall.Lamp", 0, 0.0f, "lit");
    EXPECT_TRUE(Entered(recorder).empty());
}

TEST_F(GameObjectTest, FinishRunsOnceWhateverAsksForItAgain)
{
    GameObjectPtr door = level.Add(ThreeStates());
    level.Start();

    // Two finishes are queued. The first is due at 0.5 and runs in the update to 0.6; the second
    // falls due in the update to 0.8 and must find nothing left to do, like the direct call and
    // the undelayed event after it.
    Zeth::RaiseEvent(GameEvent_setDone { "Hall.Door", 0.5f });
    Zeth::RaiseEvent(GameEvent_setDone { "Hall.Door", 0.7f });
    level.Update(0.6f);
    EXPECT_TRUE(door->IsFinished());
    EXPECT_FALSE(door->IsEnabled());
    EXPECT_TRUE(door->IsRight());
    level.Update(0.2f);
    door->Finish();
    Zeth::RaiseEvent(GameEvent_setDone { "Hall.Door", 0.0f });
    EXPECT_EQ(Entered(recorder), std::vector<std::string> { "done" });
    // A finished object takes no state changes.
    Change("Hall.Door", 1);
    door->ChangeStateByIndex(2);
    EXPECT_EQ(door->GetStateIndex(), 0);
}

TEST_F(GameObjectTest, EventsReachOnlyTheObjectTheyNameAndOnlyWhileItListens)
{
    GameObjectPtr door = level.Add(ThreeStates("Door", R"(incoming_only_in_level="true")"));
    GameObjectPtr deaf = level.Add(R"(<GameObject name="Deaf" incoming="false"><State/><State/></GameObject>)");
    level.Start();

    // With incoming_only_in_level the door takes events only while its level is active, so the
    // same event fails first and works after SetLevelActive.
    Change("Hall.Door", 1);
    EXPECT_EQ(door->GetStateIndex(), 0);
    door->SetLevelActive(true);
    Change("Hall.Door", 1);
    EXPECT_EQ(door->GetStateIndex(), 1);
    Change("Attic.Door", 1);
    Change("Door", 1);
    EXPECT_EQ(door->GetStateIndex(), 1);
    // Not listening, the event is dropped rather than kept for later.
    Change("Hall.Deaf", 1, 0.5f);
    level.Update(1.0f);
    EXPECT_EQ(deaf->GetStateIndex(), 0);
}

TEST_F(GameObjectTest, AReactionRaisesItsEventsInKindOrderWithLocationExitLast)
{
    GameObjectPtr chest = level.Add(R"(<GameObject name="Chest">
        <State/>
        <MouseUp>
            <LocationExit/>
            <SetDone/>
            <Dialog path="found.xml"/>
            <SetState obj_name="Lid" state_name="up"/>
            <BeltPackItem id="coin"/>
            <PlayAwardMusic path="fanfare"/>
        </MouseUp>
    </GameObject>)");
    level.Start();
    recorder.Clear();
    chest->Click();

    // The order is that of the kinds, not of the file, and the award music comes even after
    // LocationExit. Finishing happens inside the setDone raise, so its state-changed event lands
    // before Dialog; the recorder, connected first, has noted setDone by then.
    const std::vector<std::string> expected = { "GameEvent_ChangeState", "GameEvent_setDone",
        "GameEvent_stateHaseBeenChanged", "GameEvent_Dialog", "GameEvent_BeltPack", "GameEvent_LocationExit",
        "GameEvent_PlayAwardMusic" };
    // The chest finishes while its own reaction runs: its completion comes between the actions.
    std::vector<std::string> kinds = recorder.Kinds();
    kinds.erase(std::remove(kinds.begin(), kinds.end(), "GameEvent_TaskList"), kinds.end());
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(recorder.Of<GameEvent_ChangeState>()[0].obj_name, "Hall.Lid");
    EXPECT_EQ(recorder.Of<GameEvent_setDone>()[0].obj_name, "Hall.Chest");
    EXPECT_EQ(recorder.Of<GameEvent_Dialog>()[0].path, "locations\\Manor\\Hall\\Dialogs\\found.xml");
    EXPECT_EQ(recorder.Of<GameEvent_PlayAwardMusic>()[0].path, "music/fanfare");
    EXPECT_TRUE(chest->IsFinished());
}

TEST_F(GameObjectTest, ItemsRunTheirOwnReactionsAndOtherItemsTheWrongOnes)
{
    GameObjectPtr lock = level.Add(R"(<GameObject name="Lock">
        <State/>
        <Objects><Object name="Key" tooltip="KEY"><TaskList id="applied"/></Object></Objects>
        <CaptureObjects><Object name="Magnet"/></CaptureObjects>
        <WrongObjects><Object name="Stick"><TaskList id="wrong stick"/></Object></WrongObjects>
    </GameObject>)");
    level.Start();

    // CanTakeItem only asks: ordinary and capture items are accepted, a wrong one is refused, and
    // no reaction runs.
    EXPECT_TRUE(lock->CanTakeItem("Hall.Key", {}));
    EXPECT_TRUE(lock->CanTakeItem("Hall.Magnet", {}));
    EXPECT_FALSE(lock->CanTakeItem("Hall.Stick", {}));
    EXPECT_TRUE(Entered(recorder).empty());
    EXPECT_EQ(lock->GetAppliedItems()[0].tooltip, "text:KEY");
    EXPECT_EQ(lock->GetAppliedItems()[0].path, "Key");

    EXPECT_TRUE(lock->TryApply("Hall.Key", true, true));
    EXPECT_TRUE(lock->GetAppliedItems()[0].applied);
    EXPECT_FALSE(lock->TryApply("Hall.Stick", true, true));
    EXPECT_FALSE(lock->TryApply("Hall.Spoon", true, true));
    EXPECT_FALSE(lock->TryApply("Hall.Spoon", true, false));
    EXPECT_EQ(Entered(recorder), (std::vector<std::string> { "applied", "wrong stick" }));
    // Three refusals, one default event: the Stick has its own reaction, and the two Spoon calls
    // differ only in the last argument.
    EXPECT_EQ(recorder.Of<GE_DefApplyWrongClick>().size(), 1u);

    GameObjectPtr picky = level.Add(R"(<GameObject name="Picky"><State/>
        <WrongObjects><Default><TaskList id="default"/></Default></WrongObjects></GameObject>)");
    // A Default among the wrong objects answers an item that is not listed and takes the place of
    // the general event, so the count stays at 1.
    picky->TryApply("Hall.Spoon", true, true);
    EXPECT_EQ(Entered(recorder).back(), "default");
    EXPECT_EQ(recorder.Of<GE_DefApplyWrongClick>().size(), 1u);
}

TEST_F(GameObjectTest, WaitsForItsLinkedObjectsBeforeItsFirstState)
{
    GameObjectPtr left = level.Add(R"(<GameObject name="Left"><State name="down"/><State name="up" right="true"/></GameObject>)");
    GameObjectPtr right = level.Add(R"(<GameObject name="Right"><State name="down"/><State name="up" right="true"/></GameObject>)");
    GameObjectPtr gate = level.Add(R"(<GameObject name="Gate">
        <Links visible="false" delay="0.5"><Link obj_name="Left"/><Link obj_name="Right"/></Links>
        <State name="shut"/><State name="open"/>
    </GameObject>)");
    level.Start();
    EXPECT_TRUE(gate->IsWaitingForLinks());
    EXPECT_FALSE(gate->IsEnabled());
    EXPECT_FALSE(gate->IsVisible());
    // A change that arrives during the wait is dropped: the gate is still in "shut" when the wait
    // ends below.
    Change("Hall.Gate", 1);
    EXPECT_EQ(gate->GetStateIndex(), 0);

    Change("Hall.Left", 1);
    EXPECT_TRUE(gate->IsWaitingForLinks());
    Change("Hall.Right", 1);
    // Both right: the wait ends after the links delay.
    EXPECT_TRUE(gate->IsWaitingForLinks());
    // The delay counts from the moment both links are right; 0.5 + 0.1 takes it past the end.
    level.Update(0.5f);
    level.Update(0.1f);
    EXPECT_FALSE(gate->IsWaitingForLinks());
    EXPECT_TRUE(gate->IsEnabled());
    EXPECT_EQ(gate->GetStateName(), "shut");
}

TEST_F(GameObjectTest, KindsGetTheirClickAndDefaultReactions)
{
    GameObjectPtr spy = level.Add(R"(<GameObject name="Coin"/>)", GameObject::kSpyObj);
    GameObjectPtr key = level.Add(R"(<GameObject name="Key"><MouseUp><Sound path="mine"/></MouseUp></GameObject>)",
        GameObject::kKeyObj);
    level.Start();
    // A hidden object without "MouseUp" still finishes when clicked.
    spy->Click();
    EXPECT_TRUE(spy->IsFinished());
    ASSERT_EQ(spy->GetStateCount(), 1);

    // Lists the sound paths of one reaction. The object must have a reaction of that name, since
    // the result of FindState is dereferenced at once.
    auto sounds = [](const GameObject& object, const char* reaction) {
        std::vector<std::string> paths;
        for (const auto& sound : GameObjects_Settings::FindState(object.GetReactions(), reaction)->body.sounds)
            paths.emplace_back(sound.path.c_str());
        return paths;
    };
    // A kind brings its own Done sound when the XML has none; a sound from the XML is kept, with
    // ".\sounds\" in front.
    EXPECT_EQ(sounds(*spy, "Done"), std::vector<std::string> { "Sounds/Objects/default_ISpy_solved" });
    EXPECT_EQ(sounds(*key, "MouseUp"), std::vector<std::string> { ".\\sounds\\mine" });
    EXPECT_EQ(sounds(*key, "Done"), std::vector<std::string> { "Sounds/Objects/default_key_solved" });
}

TEST_F(GameObjectTest, ReadsItsParametersWithTheirDefaults)
{
    testing_support::MessageBoxRecorder boxes;
    bool developer = vorn::gDeveloperMode.exchange(true);
    GameObjectPtr plain = level.Add(R"(<GameObject name="Door"><State/><State/><State><SetDone/></State></GameObject>)");
    GameObjectPtr dialog = level.Add(R"(<GameObject name="dialog_door" fade_in="-1" glow_period="x"/>)");
    GameObjectPtr other = level.Add(R"(<GameObject name="Door_dialog"/>)");
    vorn::gDeveloperMode = developer;

    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "DBG_MSGBOX");
    EXPECT_NE(boxes.boxes()[0].text.find("FadeInPeriod can't be < 0 dialog_door"), std::string::npos);
    // The name decides the colour: one starting with "dialog" gets the second, while
    // "Door_dialog", with the word at the end, keeps the ordinary one.
    EXPECT_EQ(plain->GetOutlineColor(), Zeth::Color(0xFF6A5ACDu));
    EXPECT_EQ(dialog->GetOutlineColor(), Zeth::Color(0xFF6495EDu));
    EXPECT_EQ(other->GetOutlineColor(), Zeth::Color(0xFF6A5ACDu));
    // The third state's reaction is named after its index; states without actions have none.
    ASSERT_EQ(plain->GetReactions().size(), 1u);
    EXPECT_EQ(plain->GetReactions()[0].name, "State2");
    // Without states, the defaults are the only state.
    EXPECT_EQ(dialog->GetStateCount(), 1);
    EXPECT_EQ(dialog->GetDepth(), -1.0f);
    EXPECT_EQ(dialog->GetRect(), (Quodle::TRect<int> { 300, 300, 10, 10 }));
    // Placed (by a level script) where no int reaches, it stops at the screen's reach, and so does
    // its picture's rectangle; a coordinate that is no number, or a turn, changes nothing.
    dialog->SetSceneObject(new SGxObjContainer(new Zeth::SGxPosition({ 1, 2, 0 }, new Zeth::SGxVecGroup)));
    // 3e38 is a valid float but does not fit an int, so each coordinate is clamped to the reach
    // with its sign kept; width and height stay 10.
    dialog->SetPos({ 3e38f, -3e38f, 0.0f });
    EXPECT_EQ(dialog->GetRect(), (Quodle::TRect<int> { vorn::kScreenReach, -vorn::kScreenReach, 10, 10 }));
    // Each coordinate is judged alone: y becomes 5 while x keeps the clamped value and z keeps 0.
    dialog->SetPos({ std::nanf(""), 5.0f, std::nanf("") });
    EXPECT_EQ(dialog->GetRect(), (Quodle::TRect<int> { vorn::kScreenReach, 5, 10, 10 }));
    EXPECT_EQ(dialog->GetPos().z, 0.0f);
    dialog->SetAngleDegrees(30.0f);
    for (const float turn : { std::nanf(""), std::numeric_limits<float>::infinity() })
        dialog->SetAngleDegrees(turn);
    EXPECT_EQ(dialog->GetAngleDegrees(), 30.0f);
    dialog->SetScale({ std::nanf(""), -3e38f });
    EXPECT_EQ(dialog->GetScale(), (TVector2<float> { 1.0f, -static_cast<float>(vorn::kScreenReach) }));
}

} // namespace

namespace {

using game_testing::TestCloseUp;

TEST_F(GameObjectTest, HintsFindObjectsThroughTheirCloseUpsAndNotBehindNearerOnes)
{
    // Rug covers 90 to 140 in both directions and so the whole of Coin, 100 to 120; its z of 5
    // beats 1, so Coin is hidden and Rug is not. Edge overlaps neither, yet its 4 by 4 rectangle
    // at x 1 also counts as hidden.
    GameObjectPtr coin = level.Add(R"(<GameObject name="Coin"><Collision z="1" rect="100 100 20 20">
        <CollisionRect center="110 110" wh="20 20"/></Collision><State/></GameObject>)");
    GameObjectPtr rug = level.Add(R"(<GameObject name="Rug"><Collision z="5" rect="90 90 50 50">
        <CollisionRect center="115 115" wh="50 50"/></Collision><State/></GameObject>)");
    GameObjectPtr edge = level.Add(R"(<GameObject name="Edge"><Collision rect="1 300 4 4">
        <CollisionRect center="3 302" wh="4 4"/></Collision><State/></GameObject>)");
    level.Start();

    Quodle::TRect<int> rect;
    std::set<nstd::string> closeUps;
    ASSERT_TRUE(coin->GetScreenRect(rect, closeUps));
    EXPECT_EQ(rect, (Quodle::TRect<int> { 100, 100, 20, 20 }));
    EXPECT_TRUE(coin->IsHintHidden(rect, level.objects));
    ASSERT_TRUE(rug->GetScreenRect(rect, closeUps));
    EXPECT_FALSE(rug->IsHintHidden(rect, level.objects));
    ASSERT_TRUE(edge->GetScreenRect(rect, closeUps));
    EXPECT_TRUE(edge->IsHintHidden(rect, level.objects));

    // In a close-up the object shows where the nearest open close-up around it is.
    TestCloseUp room("Hall.Room", { 200, 100, 300, 300 });
    // Coin goes into the drawer, and the drawer is inside the room. With both closed there is no
    // rectangle; with only the room open, the room's corner is added to the coin's own: 200 + 100
    // = 300 and 100 + 100 = 200.
    TestCloseUp drawer("Hall.Drawer", { 50, 50, 100, 100 }, &room);
    coin->SetCloseUp(&drawer);
    EXPECT_FALSE(coin->GetScreenRect(rect, closeUps));
    room.open = true;
    ASSERT_TRUE(coin->GetScreenRect(rect, closeUps));
    EXPECT_EQ(rect, (Quodle::TRect<int> { 300, 200, 20, 20 }));
    EXPECT_EQ(closeUps, std::set<nstd::string> { "Hall.Room" });
    coin->Finish();
    // Finishing is reported to the close-up directly around the object, the drawer, even though
    // only the room is open.
    EXPECT_EQ(drawer.done, 1);
}

} // namespace

namespace {

TEST_F(GameObjectTest, OffersTheHintPointsTheSearchAsksFor)
{
    GameObjectPtr lock = level.Add(R"(<GameObject name="Lock" enable_to_hint="true" dont_waste_hint="true">
        <Collision rect="100 100 40 20"><CollisionRect center="120 110" wh="40 20"/></Collision><State/>
        <Objects><Object name="Key"/><Object name="Crowbar"/></Objects>
        <MouseEnter><Object name="Lamp"/></MouseEnter>
        <MouseUp><Jump level_name="Attic"/><Jump level_name="Cellar"/></MouseUp>
    </GameObject>)");
    level.Start();

    GameObject::HintOptions options;
    options.levelNames = { "Attic" };
    options.objectNames = { "Hall.Lock" };
    options.applyHints = options.jumpHints = options.selfHint = options.combined = true;
    HintPointList points;
    lock->CollectHints(options, points);

    std::vector<int> kinds;
    for (const HintPointPtr& point : points)
        kinds.push_back(point->kind);
    EXPECT_EQ(kinds, (std::vector<int> { 3, 4, 4, 3, 4, 3, 1, 2 }));
    // Index 2 is of kind 4, which must be a TwoHintPoints for this cast; its source is Crowbar,
    // the second item.
    EXPECT_EQ(static_cast<TwoHintPoints&>(*points[2]).sourceName, "Hall.Crowbar");
    EXPECT_EQ(points[0]->name, "Hall.Lock");
    // The point sits at the centre of the collision rectangle: 100 + 40 / 2 = 120 and 100 + 20 / 2
    // = 110.
    EXPECT_EQ(points[0]->x, 120.0f);
    EXPECT_EQ(points[0]->y, 110.0f);
    EXPECT_EQ(points[0]->flag, 1);

    // Only what is asked for: no items, no jumps, not itself.
    HintPointList plain;
    lock->CollectHints(GameObject::HintOptions {}, plain);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->kind, HintPoint::kKey);
}

} // namespace

namespace {

TEST_F(GameObjectTest, HoversRunTheReactionOfTheItemInHandAfterTheirDelay)
{
    GameObjectPtr lamp = level.Add(R"(<GameObject name="Lamp" mouse_enter="0.5"><State/>
        <MouseEnter><TaskList id="enter"/><Object name="Match"><TaskList id="enter with match"/></Object></MouseEnter>
        <MouseLeave><TaskList id="leave"/></MouseLeave>
    </GameObject>)");
    level.Start();

    // Match has its own block, which runs in place of the plain reaction; Stone has none and gets
    // the plain one. Called directly, neither waits for the 0.5 delay.
    lamp->RunMouseEnter("Hall.Match");
    lamp->RunMouseEnter("Hall.Stone");
    EXPECT_EQ(Entered(recorder), (std::vector<std::string> { "enter with match", "enter" }));

    // Nothing in hand: the plain hover, once the delay has passed; a leave before cancels it.
    recorder.Clear();
    GameObj_SelectionManager manager;
    // Leaving after 0.3 drops the pending hover, and since no enter ran, no leave runs either.
    lamp->OnMouseEnter(manager);
    level.Update(0.3f);
    lamp->OnMouseLeave(manager, false);
    level.Update(0.5f);
    EXPECT_TRUE(Entered(recorder).empty());
    // The delay starts over with a new hover: 0.3 is not enough, 0.3 + 0.2 is, and now the leave
    // has an enter to answer.
    lamp->OnMouseEnter(manager);
    level.Update(0.3f);
    EXPECT_TRUE(Entered(recorder).empty());
    level.Update(0.2f);
    lamp->OnMouseLeave(manager, false);
    EXPECT_EQ(Entered(recorder), (std::vector<std::string> { "enter", "leave" }));
}

} // namespace

namespace {

TEST_F(GameObjectTest, AClickBelongsToTheObjectPressedAndReleasedOn)
{
    GameObjectPtr lamp = level.Add(R"(<GameObject name="Lamp"><Collision><CollisionRect center="100 100" wh="40 40"/>
        </Collision><State/><MouseUp><TaskList id="lamp"/></MouseUp></GameObject>)");
    GameObjectPtr vase = level.Add(R"(<GameObject name="Vase"><Collision><CollisionRect center="300 100" wh="40 40"/>
        </Collision><State/><MouseUp><TaskList id="vase"/></MouseUp></GameObject>)");
    level.Start();
    GameObj_SelectionManager manager;
    // With a 40 by 40 rectangle around each centre, Lamp spans x 80 to 120 and Vase 280 to 320, so
    // no point hits both.
    manager.AddCandidate(lamp.get());
    manager.AddCandidate(vase.get());
    manager.Activate();

    EXPECT_TRUE(manager.Press({ 100, 100 }, 0));
    EXPECT_FALSE(manager.MouseUp({ 300, 100 }, 0));
    // The failed release has already forgotten the press, so a late release on the lamp is no
    // click either.
    EXPECT_FALSE(lamp->OnMouseUp(manager, 0)) << "nothing pressed any more";
    EXPECT_TRUE(Entered(recorder).empty());

    manager.Press({ 300, 100 }, 0);
    // The release may be elsewhere than the press as long as it hits the same object: (305, 95) is
    // still inside Vase.
    EXPECT_TRUE(manager.MouseUp({ 305, 95 }, 0));
    EXPECT_EQ(Entered(recorder), std::vector<std::string> { "vase" });
}

} // namespace

/*
 * Plays through items that are carried in the hand: apply items used on a target, and capture
 * items that hold on to another object. Objects are built from short XML strings and added to the
 * fixture's level, Start sets the level going, and clicks or direct calls to level.selection pick
 * things up and use them. Reactions in the XML hold a TaskList whose id lands in the recorder, so
 * the order of the ids tells which reactions ran and when. Time moves only through level.Update,
 * on which delayed releases and changes of look depend.
 */
#include "game/kinds/KindsFixture.h"
#include "game/TestCloseUp.h"

#include "GameObjects/Apply_Obj.h"
#include "GameObjects/Capture_Obj.h"
#include "GameObjects/SGxObjContainer.h"

#include "Game/GameObj_SelectionManager.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"

#include <gtest/gtest.h>

using namespace game_testing;

namespace {

// A thing in a 20-pixel box centred on the point, its reactions reporting themselves as task ids.
std::string Thing(const std::string& name, int x, int y, const std::string& attributes = "", const std::string& children = "")
{
    // For the point (100, 100) this gives the rectangle "90 90 20 20" around the centre "100 100".
    // Attributes and children are pasted in as raw XML, so callers have to quote them properly.
    const std::string cx = std::to_string(x), cy = std::to_string(y);
    return "<GameObject name=\"" + name + "\" " + attributes + "><Collision rect=\"" + std::to_string(x - 10) + " "
        + std::to_string(y - 10) + " 20 20\"><CollisionRect center=\"" + cx + " " + cy
        + "\" wh=\"20 20\"/></Collision><State/>" + children + "</GameObject>";
}

std::string Reports(const char* reaction, const std::string& id)
{
    // Reports("MouseUp", "taken") gives a MouseUp element around a TaskList with the id "taken".
    return std::string("<") + reaction + "><TaskList id=\"" + id + "\"/></" + reaction + ">";
}

class ApplyAndCaptureTest : public KindsTest {
protected:
    // Kept apart from the fixture's recorder, so selection events can be counted on their own.
    EventRecorderOf<GameEvent_isSelected> selections;
    void SetUp() override
    {
        KindsTest::SetUp();
        // The pictures are written between the base set-up and Mount. Net_c is larger than the
        // others, 30 by 30 against 12 by 12, so the captured look can be told apart by its size.
        Write("locations/Manor/Hall/Apple_m.png", SolidPicture(12, 12, 0xFFFF0000u));
        Write("locations/Manor/Hall/Net_m.png", SolidPicture(12, 12, 0xFF00FF00u));
        Write("locations/Manor/Hall/Net_c.png", SolidPicture(30, 30, 0xFF0000FFu));
        Mount();
    }
    std::vector<std::string> Reported() const
    {
        // The ids come in the order in which the events were raised, so back() is the latest
        // reaction.
        std::vector<std::string> ids;
        for (const GameEvent_TaskList& event : recorder.Of<GameEvent_TaskList>())
            ids.emplace_back(event.id.c_str());
        return ids;
    }
    // A basket that takes the apple and knows a stick is wrong; using the apple finishes it.
    GameObjectPtr AddBasket()
    {
        // The XML uses short names such as "Apple", while events carry the full "Hall.Apple". The
        // basket stands at (300, 100), clear of the items the tests place at 100 and 150.
        return Add<GameObject>(Thing("Basket", 300, 100, "",
                                   R"(<Objects><Object name="Apple"><TaskList id="apple used"/><SetDone obj_name="Apple"/></Object></Objects>
                <WrongObjects><Object name="Stick"><TaskList id="stick wrong"/></Object></WrongObjects>)"),
            GameObject::kClickObj);
    }
};

TEST_F(ApplyAndCaptureTest, AnAppleIsPickedUpAndUsedUp)
{
    boost::intrusive_ptr<Apply_Obj> apple = Add<Apply_Obj>(
        Thing("Apple", 100, 100, "", Reports("MouseUp", "taken") + Reports("Selected", "selected")), GameObject::kApplyObj);
    AddBasket();
    Start();

    EXPECT_TRUE(Click(100, 100));
    EXPECT_EQ(hand.GetHeld(), apple.get());
    EXPECT_TRUE(apple->IsHeld());
    // In hand the apple no longer takes up any place in the scene.
    EXPECT_EQ(apple->GetRect(), (Quodle::TRect<int> { 0, 0, 0, 0 }));
    ASSERT_EQ(selections.Of<GameEvent_isSelected>().size(), 1u);
    EXPECT_EQ(selections.Of<GameEvent_isSelected>()[0].name, "Hall.Apple");
    // The click's own reaction runs before the one for being selected.
    EXPECT_EQ(Reported(), (std::vector<std::string> { "taken", "selected" }));
    EXPECT_TRUE(apple->GetHeldNode());
    ASSERT_TRUE(hand.GetNode());

    // Used on the basket it is done and leaves the hand.
    EXPECT_TRUE(Click(300, 100));
    // The basket's SetDone finishes the apple, and finishing is what takes it out of the hand.
    EXPECT_TRUE(apple->IsFinished());
    EXPECT_EQ(hand.GetHeld(), nullptr);
    EXPECT_FALSE(apple->IsHeld());
    EXPECT_EQ(Reported().back(), "apple used");
}

TEST_F(ApplyAndCaptureTest, AWrongItemStaysInHandAndAnUnlistedOneRaisesTheDefaultWrongClick)
{
    boost::intrusive_ptr<Apply_Obj> stick = Add<Apply_Obj>(Thing("Stick", 100, 100), GameObject::kApplyObj);
    boost::intrusive_ptr<Apply_Obj> stone = Add<Apply_Obj>(Thing("Stone", 150, 100), GameObject::kApplyObj);
    AddBasket();
    Start();
    Click(100, 100);
    // A listed wrong item is still a handled click: the basket's own reaction runs in place of the
    // default event, and the stick stays in hand.
    EXPECT_TRUE(Click(300, 100));
    EXPECT_EQ(Reported().back(), "stick wrong");
    EXPECT_EQ(hand.GetHeld(), stick.get());
    EXPECT_TRUE(recorder.Of<GE_DefApplyWrongClick>().empty());

    hand.Drop();
    Click(150, 100);
    EXPECT_EQ(hand.GetHeld(), stone.get());
    Click(300, 100);
    // The stone is in neither of the basket's lists, so the default event is raised, once, and the
    // stone is kept as well.
    EXPECT_EQ(recorder.Of<GE_DefApplyWrongClick>().size(), 1u);
    EXPECT_EQ(hand.GetHeld(), stone.get());
}

TEST_F(ApplyAndCaptureTest, ReleasedOnNothingAnAppleLeavesTheHandOnlyWhenItSaysSo)
{
    boost::intrusive_ptr<Apply_Obj> keeps = Add<Apply_Obj>(Thing("Apple", 100, 100), GameObject::kApplyObj);
    boost::intrusive_ptr<Apply_Obj> drops = Add<Apply_Obj>(Thing("Pear", 150, 100, R"(deselect="true")"), GameObject::kApplyObj);
    Start();
    ASSERT_TRUE(level.selection.Select(keeps.get()));
    // A null target means the item was released over nothing. Without deselect the apple stays in
    // hand.
    keeps->UseOn(level.selection, nullptr);
    EXPECT_EQ(hand.GetHeld(), keeps.get());
    // Taking the pear while the apple is still held puts the apple down without a call to Drop.
    ASSERT_TRUE(level.selection.Select(drops.get()));
    EXPECT_FALSE(keeps->IsHeld());
    drops->UseOn(level.selection, nullptr);
    EXPECT_EQ(hand.GetHeld(), nullptr);
    std::vector<int> selected;
    // The four values are the apple taken, the pear taken, the apple put down in exchange, and the
    // pear leaving the hand through deselect.
    for (const GameEvent_isSelected& event : selections.Of<GameEvent_isSelected>())
        selected.push_back(event.selected);
    // The next item is taken before the one in hand is put down.
    EXPECT_EQ(selected, (std::vector<int> { 1, 1, 0, 0 }));
}

TEST_F(ApplyAndCaptureTest, TakingAnAppleClosesAClosingCloseUpAndADisabledOneIsRefused)
{
    boost::intrusive_ptr<Apply_Obj> apple = Add<Apply_Obj>(Thing("Apple", 100, 100), GameObject::kApplyObj);
    Start();
    TestCloseUp drawer("Hall.Drawer", { 0, 0, 300, 300 });
    drawer.closesOnTake = true;
    apple->SetCloseUp(&drawer);
    // Select is called on the apple itself and not through the selection manager, which is why
    // OnDeselect is called by hand further down.
    EXPECT_TRUE(apple->Select());
    ASSERT_EQ(recorder.Of<GameEvent_Container>().size(), 1u);
    EXPECT_EQ(recorder.Of<GameEvent_Container>()[0].name, "Hall.Drawer");
    // An open value of 0 asks for the close-up to be closed.
    EXPECT_EQ(recorder.Of<GameEvent_Container>()[0].open, 0);
    apple->OnDeselect();

    boost::intrusive_ptr<Apply_Obj> hidden
        = Add<Apply_Obj>(Thing("Pear", 150, 100, R"(enable="false")"), GameObject::kApplyObj);
    hidden->ResetForRestore();
    // A refused item has to return false and must not be left marked as held.
    EXPECT_FALSE(hidden->Select());
    EXPECT_FALSE(hidden->IsHeld());
}

TEST_F(ApplyAndCaptureTest, InHandTheSecondLookReplacesTheObjectsOwn)
{
    boost::intrusive_ptr<Apply_Obj> apple = Add<Apply_Obj>(Thing("Apple", 100, 100, R"(fade_in="0")"), GameObject::kApplyObj);
    // The scene object is an empty group, since only the alpha and visibility of the nodes above
    // it are checked.
    apple->SetSceneObject(new SGxObjContainer(new Zeth::SGxPosition(Vector3 { 100, 100, 0 }, new Zeth::SGxVecGroup)));
    Start();
    level.Update(0.1f);
    // Relies on the colour node being the first child of the object's group; another node put
    // before it would make the cast give null.
    auto* own = dynamic_cast<Zeth::SGxColor*>(apple->GetGroupNode()->Children()[0].get());
    ASSERT_TRUE(own);
    ASSERT_TRUE(apple->GetHeldNode());
    // This cast is not checked at run time, so it has to change together with the type of the held
    // node.
    auto* held = static_cast<Zeth::SGxVisibility*>(apple->GetHeldNode().get());
    EXPECT_EQ(own->value.alpha, 255);
    EXPECT_EQ(held->value, 0.0f);
    Click(100, 100);
    // The looks are compared after an update: the object's own goes from 255 to 0 while the held
    // one goes from 0 to 1.
    level.Update(0.1f);
    EXPECT_EQ(own->value.alpha, 0);
    EXPECT_EQ(held->value, 1.0f);
}

TEST_F(ApplyAndCaptureTest, ANetCatchesWhatNamesItAndLetsGoAfterTheDecaptureDelay)
{
    boost::intrusive_ptr<Capture_Obj> net = Add<Capture_Obj>(
        Thing("Net", 100, 100, R"(captured_obj="Bird" deselect="true")"), GameObject::kCaptureObj);
    GameObjectPtr bird = Add<GameObject>(Thing("Bird", 300, 100, "",
                                             R"(<CaptureObjects><Object name="Net"><TaskList id="caught"/></Object></CaptureObjects>)"
                                                 + Reports("Decaptured", "free")),
        GameObject::kClickObj);
    Start();
    // A name without a location gets that of the net's own, so "Bird" becomes "Hall.Bird".
    EXPECT_EQ(net->GetCapturedName(), "Hall.Bird");

    // Used on nothing, a net that deselects leaves the hand.
    Click(100, 100);
    EXPECT_EQ(hand.GetHeld(), net.get());
    net->UseOn(level.selection, nullptr);
    EXPECT_EQ(hand.GetHeld(), nullptr);

    Click(100, 100);
    // Capturing puts the net out of the hand by itself, as it now stands with the bird.
    Click(300, 100);
    EXPECT_EQ(net->GetCaptured(), bird.get());
    EXPECT_TRUE(bird->IsCaptured());
    EXPECT_EQ(hand.GetHeld(), nullptr);
    EXPECT_EQ(Reported().back(), "caught");

    // The delay is 2 seconds. After 1.5 the bird is still held and the saved delay is the 0.5 left
    // over, not the original value; the next 0.5 lets it go.
    Zeth::RaiseEvent(GameEvent_Decapture { "Hall.Net", 2.0f });
    level.Update(1.5f);
    EXPECT_TRUE(bird->IsCaptured());
    GameObject::Progress saved;
    net->SaveProgress(saved);
    ASSERT_EQ(saved.GE_Decaptures.size(), 1u);
    EXPECT_FLOAT_EQ(saved.GE_Decaptures[0].delay, 0.5f);
    EXPECT_EQ(saved.CapturedObjName, "Hall.Bird");
    level.Update(0.5f);
    EXPECT_FALSE(bird->IsCaptured());
    EXPECT_EQ(Reported().back(), "free");
    // Saved into the same record, which still holds the earlier release. An empty list shows that
    // saving replaces the old entries and does not add to them.
    net->SaveProgress(saved);
    EXPECT_TRUE(saved.GE_Decaptures.empty());

    // A decapture without delay lets go at once.
    ASSERT_TRUE(level.selection.Select(net.get()));
    net->UseOn(level.selection, bird.get());
    EXPECT_TRUE(bird->IsCaptured());
    // No update follows, so the release has to happen while the event is being raised.
    Zeth::RaiseEvent(GameEvent_Decapture { "Hall.Net", 0.0f });
    EXPECT_FALSE(bird->IsCaptured());
}

TEST_F(ApplyAndCaptureTest, ASavedReleaseIsRestoredWithItsRemainingDelay)
{
    boost::intrusive_ptr<Capture_Obj> net = Add<Capture_Obj>(Thing("Net", 100, 100, R"(captured_obj="Zoo.Bird")"), GameObject::kCaptureObj);
    Start();
    // A name that already has a location is left as it is.
    EXPECT_EQ(net->GetCapturedName(), "Zoo.Bird");
    GameObject::Progress saved;
    net->SaveProgress(saved);
    saved.GE_Decaptures.push_back(GameEvent_Decapture { "Hall.Net", 0.75f });
    saved.CapturedObjName = "Hall.Bird";
    saved.X = 120;
    // This second net has no captured_obj, so the name it reports can only come from the loaded
    // progress.
    boost::intrusive_ptr<Capture_Obj> restored = Add<Capture_Obj>(Thing("Net", 100, 100), GameObject::kCaptureObj);
    restored->LoadProgress(saved);
    EXPECT_EQ(restored->GetCapturedName(), "Hall.Bird");
    EXPECT_EQ(restored->GetPos().x, 120.0f);
    GameObject::Progress again;
    restored->SaveProgress(again);
    ASSERT_EQ(again.GE_Decaptures.size(), 1u);
    // No time has passed since loading, so the delay comes back whole; 0.75 is exact as a float
    // and can be compared directly.
    EXPECT_EQ(again.GE_Decaptures[0].delay, 0.75f);
}

TEST_F(ApplyAndCaptureTest, PutDownItTakesTheLastCapturedObjectAgain)
{
    boost::intrusive_ptr<Capture_Obj> net = Add<Capture_Obj>(
        Thing("Net", 100, 100, R"(deselect_on_last_captured="true")"), GameObject::kCaptureObj);
    // The bird's entry for the net is empty: being listed is enough to be captured, even with no
    // reaction to run.
    GameObjectPtr bird = Add<GameObject>(
        Thing("Bird", 300, 100, "", R"(<CaptureObjects><Object name="Net"/></CaptureObjects>)"), GameObject::kClickObj);
    Start();
    Click(100, 100);
    Click(300, 100);
    ASSERT_TRUE(bird->IsCaptured());
    // Taking the net lets the bird go; putting it down takes it again.
    ASSERT_TRUE(level.selection.Select(net.get()));
    EXPECT_FALSE(bird->IsCaptured());
    // Dropped with no target, so the net has to remember the bird from its earlier capture.
    hand.Drop();
    EXPECT_TRUE(bird->IsCaptured());
    EXPECT_EQ(net->GetCaptured(), bird.get());
}

TEST_F(ApplyAndCaptureTest, WhileHoldingItIsHitThroughItsCapturedLookAndLetsGoWhenDone)
{
    boost::intrusive_ptr<Capture_Obj> net = Add<Capture_Obj>(
        Thing("Net", 100, 100, R"(release_when_done="true")"), GameObject::kCaptureObj);
    GameObjectPtr bird = Add<GameObject>(
        Thing("Bird", 300, 100, "", R"(<CaptureObjects><Object name="Net"/></CaptureObjects>)"), GameObject::kClickObj);
    Start();
    Click(100, 100);
    Click(300, 100);
    ASSERT_TRUE(bird->IsCaptured());
    level.Update(0.1f);
    // The captured look (30 by 30) stands on the bird and takes the pointer in its place.
    EXPECT_EQ(net->GetCapturedView().GetPosition().x, 300.0f);
    // Half of 30 is 15, so a look centred on (300, 100) starts at (285, 85).
    EXPECT_EQ(net->GetRect(), (Quodle::TRect<int> { 285, 85, 30, 30 }));
    // The rectangle ends at x 315, yet 317 is still a hit and 318 is not: the hit area reaches a
    // little beyond the picture. The net's old place at (100, 100) no longer answers.
    EXPECT_TRUE(net->HitTest({ 317, 100 }));
    EXPECT_FALSE(net->HitTest({ 318, 100 }));
    EXPECT_FALSE(net->HitTest({ 100, 100 }));
    // The pointer is still where the last click left it, on the bird.
    EXPECT_EQ(level.selection.FindObjectUnderCursor(), net.get());

    // With release_when_done, finishing frees the bird and brings the net back to its own place,
    // where it can be hit again.
    net->Finish();
    EXPECT_FALSE(bird->IsCaptured());
    EXPECT_EQ(net->GetCaptured(), nullptr);
    EXPECT_EQ(net->GetPos().x, 100.0f);
    EXPECT_TRUE(net->HitTest({ 100, 100 }));
}

} // namespace

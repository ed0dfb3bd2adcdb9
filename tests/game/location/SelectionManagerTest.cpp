/*
 * Checks how the pointer picks, presses, drags and hovers objects, and how an item held in the
 * hand is applied to them. Fake objects, each a rectangle with a depth, write the calls they
 * receive into one shared log, and the tests compare that log line by line, so the order of the
 * calls matters as much as their number. A manager finds the object under the pointer; the hand,
 * which several managers can share, keeps the held item. The fixture attaches the hand and
 * activates its manager before each test.
 */
#include "Game/GameObj_SelectionManager.h"
#include "Game/Selected_Obj.h"
#include "GameObjects/GameEvent.h"
#include "GameObjects/Selectable.h"

#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A rectangle at a depth that records what the selection does with it.
class FakeObject : public Selectable {
public:
    // The log is kept by reference, so it has to outlive the object. The fixture owns it, and the
    // objects are locals of the tests.
    FakeObject(const char* name, float depth, float x, float y, float w, float h, std::vector<std::string>& log)
        : mName(name)
        , mDepth(depth)
        , mX(x)
        , mY(y)
        , mW(w)
        , mH(h)
        , mLog(log)
    {
    }

    const nstd::string& GetName() const override { return mName; }
    // The left and top edges belong to the rectangle, the right and bottom ones do not: with x 0
    // and width 100, 0 is inside and 100 is outside.
    bool IsClickable(const TVector2<float>& p) const override
    {
        return p.x >= mX && p.x < mX + mW && p.y >= mY && p.y < mY + mH;
    }
    float GetDepth() const override { return mDepth; }
    // The click is logged before the object selects itself, so lines caused by the selection come
    // after it. The result says whether the object used the click; false stands for a refusal.
    bool OnMouseUp(GameObj_SelectionManager& manager, int button) override
    {
        Note("click", button);
        if (pickUpOnClick)
            manager.Select(this);
        return usesClicks;
    }
    void OnMouseEnter(GameObj_SelectionManager&) override { Note("enter"); }
    void OnMouseLeave(GameObj_SelectionManager&, bool) override { Note("leave"); }
    // The answer decides whether the object can be taken in hand; by default it cannot.
    bool Select() override { return takeable; }
    void OnDeselect() override { Note("deselected"); }
    bool AllowsApplyBlink() const override { return acceptsItems; }
    bool CanTakeItem(const nstd::string& item, const TVector2<float>&) override { return item == accepted; }
    // A null target means that the item is used on nothing, and it is logged with that word.
    void UseOn(GameObj_SelectionManager&, Selectable* target) override
    {
        mLog.push_back(std::string(mName.c_str()) + " used on " + (target ? target->GetName().c_str() : "nothing"));
    }
    // An empty group is enough for the tests, which only ask whether the hand has a node.
    boost::intrusive_ptr<Zeth::SGxNode> GetHeldNode() const override { return new Zeth::SGxVecGroup; }
    void OnPress(const TVector2<float>& point) override
    {
        Note("press at " + std::to_string(static_cast<int>(point.x)) + "," + std::to_string(static_cast<int>(point.y)));
    }
    void DragTo(const TVector2<float>& point, const TVector2<float>&) override
    {
        Note("drag to " + std::to_string(static_cast<int>(point.x)) + "," + std::to_string(static_cast<int>(point.y)));
    }
    SelectMode GetSelectMode() const override { return mode; }
    nstd::string GetCapturedName() const override { return partner; }

    // The defaults describe a plain object that uses clicks, cannot be taken and accepts no item.
    // Each test switches on just what it needs.
    SelectMode mode = kPlainObject;
    bool usesClicks = true;
    bool takeable = false;
    bool pickUpOnClick = false;
    bool acceptsItems = false;
    nstd::string accepted;
    nstd::string partner;

private:
    // The button is added only when it is 0 or more, so "a click 0" names the left button while
    // "lamp enter" carries no number.
    void Note(const std::string& what, int button = -1)
    {
        mLog.push_back(std::string(mName.c_str()) + " " + what + (button >= 0 ? " " + std::to_string(button) : ""));
    }

    nstd::string mName;
    float mDepth;
    float mX, mY, mW, mH;
    std::vector<std::string>& mLog;
};

class SelectionManagerTest : public testing::Test {
protected:
    SelectionManagerTest()
    {
        // The hand is attached first, then the manager is activated as if the pointer had entered
        // its owner.
        mManager.AttachHand(&mHand);
        mManager.Activate();
    }

    // Takes what was logged since the last call.
    std::vector<std::string> Log()
    {
        std::vector<std::string> log;
        // Swapping empties mLog but keeps the vector itself, to which the fake objects hold
        // references.
        log.swap(mLog);
        return log;
    }

    std::vector<std::string> mLog;
    // Declared before the manager attached to it, so the hand is destroyed after that manager.
    Selected_Obj mHand;
    GameObj_SelectionManager mManager;
};

using Lines = std::vector<std::string>;

} // namespace

// A smaller depth is nearer. At (75, 75) all three rectangles overlap: 3 beats 5, and of the two
// at 3 the one added first wins. At (10, 10) only the far one is hit.
TEST_F(SelectionManagerTest, TheNearestObjectUnderThePointerIsFoundAndTheFirstAddedOfEqualDepth)
{
    FakeObject far("far", 5.0f, 0, 0, 100, 100, mLog);
    FakeObject near("near", 3.0f, 50, 50, 100, 100, mLog);
    FakeObject twin("twin", 3.0f, 50, 50, 100, 100, mLog);
    mManager.AddCandidate(&far);
    mManager.AddCandidate(&near);
    mManager.AddCandidate(&twin);
    mManager.Move({ 75, 75 });
    EXPECT_EQ(mManager.FindObjectUnderCursor(), &near);
    mManager.Move({ 10, 10 });
    EXPECT_EQ(mManager.FindObjectUnderCursor(), &far);
    mManager.Move({ 500, 500 });
    EXPECT_EQ(mManager.FindObjectUnderCursor(), nullptr);
    EXPECT_EQ(mManager.FindCandidate("twin"), &twin);
    mManager.RemoveCandidate("near");
    mManager.Move({ 75, 75 });
    EXPECT_EQ(mManager.FindObjectUnderCursor(), &twin);
    // The owner's offset moves every point it passes in.
    mManager.ownerOffset = { 40, 40 };
    // (35, 35) plus the offset gives (75, 75), where the twin lies. Without the offset only the
    // far object would be found.
    mManager.Move({ 35, 35 });
    EXPECT_EQ(mManager.FindObjectUnderCursor(), &twin);
}

TEST_F(SelectionManagerTest, PressAndReleaseWithNothingInHand)
{
    FakeObject a("a", 1.0f, 0, 0, 100, 100, mLog);
    FakeObject b("b", 1.0f, 200, 0, 100, 100, mLog);
    mManager.AddCandidate(&a);
    mManager.AddCandidate(&b);
    struct Case {
        TVector2<float> press;
        TVector2<float> release;
        int button;
        bool used;
        Lines log;
    };
    // A click needs the press and the release on the same object. Sliding from a to b, or pressing
    // on empty ground and releasing over a, logs nothing and counts as unused.
    const Case cases[] = {
        { { 10, 10 }, { 20, 20 }, 0, true, { "a click 0" } },
        { { 10, 10 }, { 210, 10 }, 0, false, {} },
        { { 210, 10 }, { 220, 10 }, 2, true, { "b click 2" } },
        { { 500, 10 }, { 10, 10 }, 0, false, {} },
    };
    for (const Case& c : cases) {
        // The objects end at x 300, so this is true for each press in the table except the one at
        // 500.
        EXPECT_EQ(mManager.Press(c.press, c.button), c.press.x < 300);
        EXPECT_EQ(mManager.MouseUp(c.release, c.button), c.used);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(mManager.GetPressed(), nullptr) << "a release always forgets the press";
    }
    b.usesClicks = false;
    // The press and the release are both on b, yet the result is false, because MouseUp passes on
    // the object's refusal.
    mManager.Press({ 210, 10 }, 0);
    EXPECT_FALSE(mManager.MouseUp({ 210, 10 }, 0));
}

TEST_F(SelectionManagerTest, AHeldItemIsAppliedToWhatTakesItOrUsedOnNothing)
{
    FakeObject key("key", 0.0f, 0, 0, 10, 10, mLog);
    key.takeable = true;
    FakeObject door("door", 1.0f, 100, 100, 100, 100, mLog);
    FakeObject wall("wall", 2.0f, 0, 0, 1024, 768, mLog);
    wall.usesClicks = false;
    mManager.AddCandidate(&key);
    mManager.AddCandidate(&door);
    mManager.AddCandidate(&wall);
    ASSERT_TRUE(mManager.Select(&key));
    EXPECT_EQ(mManager.GetSelected(), &key);
    EXPECT_FALSE(mManager.Select(&key)) << "the item already held";

    // The held item is never found under the pointer, even where it lies.
    mManager.Move({ 5, 5 });
    EXPECT_EQ(mManager.FindObjectUnderCursor(), &wall);

    // With an item in hand no press is needed first. The door, at depth 1, lies before the wall;
    // it gets the click, and because it uses the click the key is then applied to it. The key
    // stays in hand afterwards.
    EXPECT_TRUE(mManager.MouseUp({ 150, 150 }, 0));
    EXPECT_EQ(Log(), (Lines { "door click 0", "key used on door" }));
    // An object that refuses the click: the item is used on nothing and stays in hand.
    EXPECT_TRUE(mManager.MouseUp({ 500, 500 }, 0));
    EXPECT_EQ(Log(), (Lines { "wall click 0", "key used on nothing" }));
    EXPECT_EQ(mManager.GetSelected(), &key);

    // Nothing under the pointer: the item goes.
    mManager.RemoveCandidate("wall");
    EXPECT_FALSE(mManager.MouseUp({ 500, 500 }, 0));
    EXPECT_EQ(Log(), (Lines { "key deselected" }));
    EXPECT_EQ(mManager.GetSelected(), nullptr);

    // Another button empties the hand before the object is tried.
    mManager.Select(&key);
    // The key leaves the hand first, so the door gets an ordinary click with button 1 and no item
    // is used on it.
    mManager.Press({ 150, 150 }, 1);
    EXPECT_TRUE(mManager.MouseUp({ 150, 150 }, 1));
    EXPECT_EQ(Log(), (Lines { "key deselected", "door click 1" }));
}

TEST_F(SelectionManagerTest, ABeltPackItemPickedUpAtThePressIgnoresAReleaseWithinTheDragRadius)
{
    FakeObject item("BeltPack.key", 0.0f, 0, 0, 50, 50, mLog);
    item.mode = Selectable::kBeltPackItem;
    item.takeable = true;
    item.pickUpOnClick = true;
    FakeObject door("door", 1.0f, 0, 0, 1024, 768, mLog);
    mManager.AddCandidate(&item);
    mManager.AddCandidate(&door);
    struct Case {
        float dx;
        float dy;
        Lines log;
    };
    // The radius is 5. A move of (3.0, 3.9) is about 4.92 long, so it still counts as part of the
    // pick-up, though neither offset alone would show that.
    const Case cases[] = {
        { 4.9f, 0.0f, {} },
        { 3.0f, 3.9f, {} },
        // Exactly the radius goes on to the objects.
        { 5.0f, 0.0f, { "door click 0", "BeltPack.key used on door" } },
    };
    for (const Case& c : cases) {
        // The item is still in hand from the round before. It is put back, and the lines this logs
        // are thrown away.
        mManager.Deselect();
        Log();
        ASSERT_TRUE(mManager.Press({ 20, 20 }, 0));
        // Taken into the hand, it is no longer hovered.
        EXPECT_EQ(Log(), (Lines { "BeltPack.key click 0", "BeltPack.key leave" }));
        ASSERT_EQ(mManager.GetSelected(), &item);
        // The result is true in each case, even when the release is ignored. In the last one the
        // item is skipped as held, so the door behind it is found.
        EXPECT_TRUE(mManager.MouseUp({ 20 + c.dx, 20 + c.dy }, 0));
        EXPECT_EQ(Log(), c.log) << c.dx << "," << c.dy;
    }
}

TEST_F(SelectionManagerTest, DragObjectsFollowThePointerWhilePressed)
{
    FakeObject lever("lever", 0.0f, 0, 0, 50, 50, mLog);
    lever.mode = Selectable::kTakenInHand;
    mManager.AddCandidate(&lever);
    mManager.Press({ 10, 20 }, 0);
    // The second value is the movement since the last point: from (10, 20) to (30, 40) is (20,
    // 20).
    mManager.Drag({ 30, 40 }, { 20, 20 });
    mManager.MouseUp({ 30, 40 }, 0);
    // Comes after the release, so it leaves no line in the log.
    mManager.Drag({ 60, 60 }, { 30, 20 });
    EXPECT_EQ(Log(), (Lines { "lever press at 10,20", "lever drag to 30,40", "lever click 0" }));
}

TEST_F(SelectionManagerTest, HoverFollowsThePointerAndTellsWhetherTheItemApplies)
{
    FakeObject lamp("lamp", 1.0f, 0, 0, 100, 100, mLog);
    lamp.acceptsItems = true;
    lamp.accepted = "oil";
    FakeObject oil("oil", 0.0f, 500, 500, 10, 10, mLog);
    oil.takeable = true;
    FakeObject water("water", 0.0f, 600, 500, 10, 10, mLog);
    water.takeable = true;
    mManager.AddCandidate(&lamp);
    mManager.AddCandidate(&oil);
    mManager.AddCandidate(&water);
    mManager.Move({ 50, 50 });
    mManager.UpdateHover();
    // A second update on the same object logs no second "enter".
    mManager.UpdateHover();
    EXPECT_EQ(mManager.GetHovered(), &lamp);
    EXPECT_FALSE(mHand.canApply);
    EXPECT_EQ(mHand.GetHoveredObject(), &lamp);
    mManager.Select(&oil);
    mManager.UpdateHover();
    // The oil is the name the lamp accepts, so the hand reports that it applies; the water further
    // down is refused.
    EXPECT_TRUE(mHand.canApply);
    mManager.Select(&water);
    mManager.UpdateHover();
    EXPECT_FALSE(mHand.canApply);
    // Leaving the owner parks the pointer: nothing is hovered.
    mManager.Deactivate();
    // The parked position lies left of all the rectangles, which start at 0 or later, so the next
    // update finds nothing.
    EXPECT_EQ(mManager.GetCursorPos().x, -10.0f);
    mManager.UpdateHover();
    EXPECT_EQ(mManager.GetHovered(), nullptr);
    // Each change of the held item makes the lamp leave and enter again by the next update, which
    // is why "enter" appears three times although the pointer stayed put.
    EXPECT_EQ(Log(),
        (Lines { "lamp enter", "lamp leave", "lamp enter", "oil deselected", "lamp leave", "lamp enter", "lamp leave" }));
}

TEST_F(SelectionManagerTest, TheHandIsSharedAndEmptiedByTheDeselectEvent)
{
    FakeObject key("Hall.key", 0.0f, 0, 0, 10, 10, mLog);
    key.takeable = true;
    FakeObject coin("Box.coin", 0.0f, 0, 0, 10, 10, mLog);
    coin.takeable = true;
    GameObj_SelectionManager popup;
    popup.AttachHand(&mHand);
    popup.AddCandidate(&coin);
    mManager.AddCandidate(&key);
    // Only a manager with the pointer inside selects by name.
    EXPECT_FALSE(mHand.SelectByName("Box.coin"));
    popup.Activate();
    EXPECT_TRUE(mHand.SelectByName("Box.coin"));
    EXPECT_EQ(mManager.GetSelected(), &coin) << "every attached manager sees the hand";
    ASSERT_TRUE(mHand.GetNode());

    // The event carries a name, and the hand is emptied only if that is the held item. Without a
    // name, as further down, it drops whatever is held.
    Zeth::Generator<GameEvent_SetDeselect>::Raise(GameEvent_SetDeselect { 0.0f, "Hall.key" });
    EXPECT_EQ(mHand.GetHeld(), &coin) << "another name keeps it";
    Zeth::Generator<GameEvent_SetDeselect>::Raise(GameEvent_SetDeselect { 0.0f, "Box.coin" });
    EXPECT_EQ(mHand.GetHeld(), nullptr);
    // The node of the held item goes together with the item.
    EXPECT_FALSE(mHand.GetNode());
    mManager.Select(&key);
    Zeth::Generator<GameEvent_SetDeselect>::Raise(GameEvent_SetDeselect {});
    EXPECT_EQ(mHand.GetHeld(), nullptr);
    EXPECT_EQ(Log(), (Lines { "Box.coin deselected", "Hall.key deselected" }));

    // Two managers were attached; taking the popup's away leaves the fixture's own.
    popup.DetachHand();
    EXPECT_EQ(mHand.managers.size(), 1u);
}

TEST_F(SelectionManagerTest, AfterARestoreObjectsTakeTheirPartnersAgain)
{
    FakeObject hook("hook", 0.0f, 0, 0, 10, 10, mLog);
    hook.takeable = true;
    hook.partner = "ring";
    FakeObject ring("ring", 1.0f, 0, 0, 10, 10, mLog);
    FakeObject loose("loose", 1.0f, 0, 0, 10, 10, mLog);
    loose.takeable = true;
    loose.partner = "gone";
    mManager.AddCandidate(&hook);
    mManager.AddCandidate(&ring);
    mManager.AddCandidate(&loose);
    // The hook finds its partner among the candidates and is used on it. The ring names no
    // partner, and the partner of the loose object is not there, so neither of them logs a line.
    mManager.RestoreLinks();
    EXPECT_EQ(Log(), (Lines { "hook used on ring" }));
}

/*
 * Tests two kinds of object that take items, a plain collector and a key with a ring of circles,
 * both built from the same three-item chest description. Items go in through TryApply, which
 * records them, and the finish follows in a later update. The ring's opening runs between 0 and
 * 255 over successive updates, and the circles move with it, so the tests let the ring settle
 * before they read a circle's position. A click or the selection of a listed item starts the
 * opening. Circles are numbered in the order of the items: key 0, gem 1, coin 2.
 */
#include "game/kinds/KindsFixture.h"

#include "GameObjects/Collect_Obj.h"
#include "GameObjects/Key_Obj.h"

#include "Game/GameObj_SelectionManager.h"
#include "Profile/SceneObjectState.h"
#include "Settings/GameTunables.h"
#include "vorn/core/Debug.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace game_testing;

namespace {

// A chest taking three items; its collision box is centred on (500, 400).
std::string Chest(const std::string& attributes = "", const std::string& items = R"(
        <Object name="Key"/><Object name="Gem" path="gem" tooltip="GEM"/><Object name="Coin" alt_img="true"/>)")
{
    return R"(<GameObject name="Chest" )" + attributes + R"(>
        <Collision rect="480 380 40 40"><CollisionRect center="500 400" wh="40 40"/></Collision>
        <Objects>)" + items + R"(</Objects>
        <State/><Done><TaskList id="chest done"/></Done></GameObject>)";
}

class CollectAndKeyTest : public KindsTest {
protected:
    boost::intrusive_ptr<Key_Obj> AddKey(const std::string& attributes = "")
    {
        // The key has to be in the level before Start, so callers get one that has already been
        // through the level's start.
        boost::intrusive_ptr<Key_Obj> key = Add<Key_Obj>(Chest(attributes), GameObject::kKeyObj);
        Start();
        return key;
    }
    // Runs the ring until it stands fully open or closed.
    void Settle(Key_Obj& key)
    {
        // Two hundred steps of 0.1 make 20 seconds. The opening stops at 0 or 255, so surplus
        // steps change nothing.
        for (int i = 0; i < 200; ++i)
            key.Update(0.1f);
    }
    float Distance(const TVector2<float>& a, float x, float y) { return std::hypot(a.x - x, a.y - y); }
};

TEST_F(CollectAndKeyTest, ACollectorFinishesInTheUpdateAfterItsLastItem)
{
    GameObjectPtr chest = Add<Collect_Obj>(Chest(), GameObject::kCollectedObj);
    Start();
    // Applying the same item twice counts once.
    EXPECT_TRUE(chest->TryApply("Hall.Key", true, true));
    // If the repeat counted, key, key and gem would already make three and the chest would finish
    // in the next update, which the check after it rules out.
    EXPECT_TRUE(chest->TryApply("Hall.Key", true, true));
    chest->TryApply("Hall.Gem", true, true);
    level.Update(0.1f);
    EXPECT_FALSE(chest->IsFinished());
    chest->TryApply("Hall.Coin", true, true);
    // The last item alone does not finish the chest; the update that follows does.
    EXPECT_FALSE(chest->IsFinished());
    level.Update(0.1f);
    EXPECT_TRUE(chest->IsFinished());

    // With no items to wait for, nothing is outstanding, yet the chest must not count that as
    // finished.
    GameObjectPtr empty = Add<Collect_Obj>(Chest("", ""), GameObject::kCollectedObj);
    empty->ResetForRestore();
    level.Update(0.1f);
    EXPECT_FALSE(empty->IsFinished());
}

TEST_F(CollectAndKeyTest, TheRingTakesItsReadValuesAndTheRadiiOfItsPictures)
{
    boost::intrusive_ptr<Key_Obj> plain = AddKey();
    EXPECT_EQ(plain->GetBigCircleRadius(), 60.0f);
    EXPECT_EQ(plain->GetSmallCircleRadius(), 16.0f);
    Settle(*plain);
    // Closed ("angle" 30, "step" 0.71, "rad" 103 by default): turned back by 0.65 of half a turn
    // and drawn in by 78 pixels.
    const float closed = 30.0f * 3.14159265f / 180.0f - 3.14159265f * 0.65f - 3.14159265f / 2.0f;
    // 30 - 117 - 90 gives -177 degrees, and 103 - 78 leaves a radius of 25, so the circle lies
    // near (475.0, 398.7). The 90 is taken off because the ring counts its angles from straight
    // up, while cosine and sine count from the right.
    TVector2<float> first = plain->CirclePoint(0);
    EXPECT_NEAR(first.x, 500.0f + 25.0f * std::cos(closed), 0.01f);
    EXPECT_NEAR(first.y, 400.0f + 25.0f * std::sin(closed), 0.01f);

    // The offset moves the ring's centre from (500, 400) to (510, 380). With a radius of 200 the
    // first circle then lies at y = 380 - 200 = 180, and the quarter-turn step puts the second at
    // x = 510 + 200 = 710.
    boost::intrusive_ptr<Key_Obj> read = Add<Key_Obj>(
        Chest(R"(angle="0" rad="200" step="1.5707964" offset="10 -20")"), GameObject::kKeyObj);
    Start();
    GameObj_SelectionManager hands;
    read->OnMouseUp(hands, 0);
    Settle(*read);
    EXPECT_EQ(read->GetOpening(), 255.0f);
    // Open: the first circle straight above the centre, the second a quarter turn clockwise.
    EXPECT_LT(Distance(read->CirclePoint(0), 510.0f, 180.0f), 0.01f);
    EXPECT_LT(Distance(read->CirclePoint(1), 710.0f, 380.0f), 0.01f);
}

TEST_F(CollectAndKeyTest, RadiiFromThePropertiesStand)
{
    // Set before the key is made, these values win over the 60 and 16 that the key otherwise
    // takes.
    props.Set("Key_ObjBigCircleRadius", 90.0f);
    props.Set("Key_ObjSmallCircleRadius", 7.0f);
    boost::intrusive_ptr<Key_Obj> key = AddKey();
    EXPECT_EQ(key->GetBigCircleRadius(), 90.0f);
    EXPECT_EQ(key->GetSmallCircleRadius(), 7.0f);
}

TEST_F(CollectAndKeyTest, HoldingOneOfItsItemsOpensTheRingUntilItIsPutDown)
{
    boost::intrusive_ptr<Key_Obj> key = AddKey();
    // The stone is not one of the chest's items, so holding it leaves the ring shut.
    Zeth::RaiseEvent(GameEvent_isSelected { "Hall.Stone", 1 });
    Settle(*key);
    EXPECT_EQ(key->GetOpening(), 0.0f);
    Zeth::RaiseEvent(GameEvent_isSelected { "Hall.Gem", 1 });
    key->Update(0.1f);
    // One update adds speed times elapsed time to the opening. Starting from 0 there is no earlier
    // rounding, so an exact comparison works.
    EXPECT_EQ(key->GetOpening(), gGameTunables.CircleSpeed * 0.1f);
    EXPECT_EQ(key->GetCursorId(), -1);
    Settle(*key);
    EXPECT_EQ(key->GetOpening(), 255.0f);
    Zeth::RaiseEvent(GameEvent_isSelected { "Hall.Gem", 0 });
    Settle(*key);
    EXPECT_EQ(key->GetOpening(), 0.0f);

    // A click with empty hands keeps it open through the put-down.
    GameObj_SelectionManager hands;
    EXPECT_TRUE(key->OnMouseUp(hands, 0));
    // Without the click before it, this same pair of events would close the ring again, as shown
    // above.
    Zeth::RaiseEvent(GameEvent_isSelected { "Hall.Gem", 1 });
    Zeth::RaiseEvent(GameEvent_isSelected { "Hall.Gem", 0 });
    Settle(*key);
    EXPECT_EQ(key->GetOpening(), 255.0f);
}

TEST_F(CollectAndKeyTest, AnItemIsTakenOnItsCircleTheBigCircleOrTheObject)
{
    // The radius is made small so that the object's own box can be told from the big circle: (519,
    // 419) is about 26.9 pixels from the centre, inside the default radius of 60 but outside 5.
    props.Set("Key_ObjBigCircleRadius", 5.0f);
    boost::intrusive_ptr<Key_Obj> key = AddKey();
    Zeth::RaiseEvent(GameEvent_isSelected { "Hall.Gem", 1 });
    Settle(*key);
    // The circles' places are read on the settled ring, because they shift while it opens.
    const TVector2<float> gem = key->CirclePoint(1);
    const TVector2<float> coin = key->CirclePoint(2);
    EXPECT_TRUE(key->CanTakeItem("Hall.Gem", gem));
    // Another item's circle refuses it, and so does the open ring away from everything.
    EXPECT_FALSE(key->CanTakeItem("Hall.Gem", coin));
    EXPECT_FALSE(key->CanTakeItem("Hall.Gem", { 900.0f, 700.0f }));
    // The right place does not help an item that is not on the chest's list.
    EXPECT_FALSE(key->CanTakeItem("Hall.Stone", gem));
    // The big circle takes any of its items.
    EXPECT_TRUE(key->CanTakeItem("Hall.Coin", { 500.0f, 400.0f }));

    // Closed, the object takes its item outside the big circle.
    Zeth::RaiseEvent(GameEvent_isSelected { "Hall.Gem", 0 });
    Settle(*key);
    EXPECT_TRUE(key->CanTakeItem("Hall.Gem", { 519.0f, 419.0f }));
    // The box spans 480 to 520 across and 380 to 420 down, so 530, 430 falls outside it.
    EXPECT_FALSE(key->CanTakeItem("Hall.Gem", { 530.0f, 430.0f }));
    EXPECT_TRUE(key->IsClickable({ 519.0f, 419.0f }));
    EXPECT_FALSE(key->IsClickable({ 900.0f, 700.0f }));
}

TEST_F(CollectAndKeyTest, TheCircleOfAnAppliedItemShowsFoundAndTheLastFinishesTheKeyInTheNextUpdate)
{
    Write("locations/Manor/Hall/gem_b.png", SolidPicture(20, 20, 0xFF0000FFu));
    Write("locations/Manor/Hall/gem_bc.png", SolidPicture(20, 20, 0xFFFF0000u));
    Mount();
    GameObjectPtr object = level.Add(Chest(), GameObject::kKeyObj);
    level.Start();
    // The gem goes in before the resources are loaded, so its circle has to show an item that was
    // found earlier.
    object->TryApply("Hall.Gem", true, true);
    object->LoadResources();
    auto* key = dynamic_cast<Key_Obj*>(object.get());
    ASSERT_EQ(key->GetCircles().size(), 3u);
    EXPECT_FALSE(key->GetCircles()[0]->IsFound());
    EXPECT_TRUE(key->GetCircles()[1]->IsFound());
    EXPECT_FALSE(key->GetCircles()[2]->IsFound());
    EXPECT_EQ(key->GetCircles()[1]->picturePath, "locations\\Manor\\Hall\\gem");
    EXPECT_TRUE(key->GetCircles()[2]->alternate);

    // On the open ring a found circle takes no further drop.
    GameObj_SelectionManager hands;
    key->OnMouseUp(hands, 0);
    Settle(*key);
    // The found gem's circle is refused and the coin's, still waiting, is accepted on the same
    // open ring.
    EXPECT_FALSE(key->IsClickable(key->CirclePoint(1)));
    EXPECT_TRUE(key->IsClickable(key->CirclePoint(2)));
    key->TryApply("Hall.Key", true, true);
    key->TryApply("Hall.Coin", true, true);
    EXPECT_FALSE(key->IsFinished());
    level.Update(0.01f);
    EXPECT_TRUE(key->IsFinished());
    // A finished key closes its ring.
    Settle(*key);
    EXPECT_EQ(key->GetOpening(), 0.0f);
}

TEST_F(CollectAndKeyTest, TheOpenRingIsSavedAndTheCircleTooltipFollowsTheDifficulty)
{
    boost::intrusive_ptr<Key_Obj> key = AddKey();
    GameObj_SelectionManager hands;
    key->OnMouseUp(hands, 0);
    Settle(*key);
    GameObject::Progress saved;
    key->SaveProgress(saved);
    EXPECT_TRUE(saved.KeyIsOpened);

    // The starting text shows the difference between a tooltip that was cleared and one that was
    // left alone.
    nstd::string text = "before";
    const TVector2<float> gem = key->CirclePoint(1);
    key->GetTooltip(text, &gem);
    EXPECT_EQ(text, "text:GEM");
    const TVector2<float> away { 900.0f, 700.0f };
    text = "before";
    key->GetTooltip(text, &away);
    EXPECT_EQ(text, "");

    // The second key is never clicked, so its open state can come only from the saved progress.
    boost::intrusive_ptr<Key_Obj> restored = AddKey();
    restored->LoadProgress(saved);
    EXPECT_TRUE(restored->IsOpen());
}

TEST_F(CollectAndKeyTest, TheDeveloperKillFinishesTheKeyAndUsesUpItsItems)
{
    boost::intrusive_ptr<Key_Obj> key = AddKey();
    GameObj_SelectionManager hands;
    // The same button without developer mode leaves the key unfinished.
    key->OnMouseUp(hands, 1);
    EXPECT_FALSE(key->IsFinished());
    vorn::gDeveloperMode = true;
    EXPECT_FALSE(key->OnMouseUp(hands, 1));
    // The flag is global and is switched off again before the results are checked, so later tests
    // do not inherit it.
    vorn::gDeveloperMode = false;
    EXPECT_TRUE(key->IsFinished());
    // The events are compared in order as well as by name: one for each item, in the sequence of
    // the chest's list.
    std::vector<std::string> used;
    for (const GameEvent_setDone& done : recorder.Of<GameEvent_setDone>())
        used.emplace_back(done.obj_name.c_str());
    EXPECT_EQ(used, (std::vector<std::string> { "Hall.Key", "Hall.Gem", "Hall.Coin" }));
}

} // namespace

/*
 * Checks which hint points a level collects, in what order, and where those of a popup land on the
 * screen. The fixture swaps in two scenes made for hints, and each test builds and shows them
 * itself. A test either queries a level into a list of its own or raises a state event that fills
 * the level's list. Described turns the points into text, so that a whole list is compared at
 * once, order included.
 */
#include "game/levels/LevelFixture.h"

#include "Game/Container.h"
#include "Game/NewBeltPackItem.h"
#include "Game/NewBeltPackWidget.h"

#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace levels_test {
namespace {

// The Lamp may be hinted at; the Key, which the Clock takes, lies in the closed Drawer. The Clock
// and the Key have nothing to show by themselves.
const char* const kHintHall = R"(<Scene>
  <GameObjects>
    <Container name="Drawer" rect="512 384 200 100"><Object name="Key"/></Container>
    <GameObject name="Lamp" type="ClickObj" enable_to_hint="true">
      <Collision><CollisionRect center="100 100" wh="60 60"/></Collision><State/>
    </GameObject>
    <GameObject name="Clock" type="ApplyObj">
      <Collision><CollisionRect center="700 200" wh="40 40"/></Collision><State/>
      <Objects><Object name="Key"/></Objects>
    </GameObject>
    <GameObject name="Key" type="ClickObj">
      <Collision><CollisionRect center="100 50" wh="40 40"/></Collision><State/>
    </GameObject>
  </GameObjects>
</Scene>)";

// The popup's Coin may be hinted at.
const char* const kHintBox = R"(<Scene>
  <GameObjects rect="512 384 200 200">
    <GameObject name="Coin" type="ClickObj" enable_to_hint="true">
      <Collision><CollisionRect center="50 50" wh="40 40"/></Collision><State/>
    </GameObject>
  </GameObjects>
</Scene>)";

class LevelHintsTest : public LevelTest {
protected:
    // The base class has already written the plain scenes; these replace them in time because each
    // test calls Build only afterwards.
    void SetUp() override
    {
        LevelTest::SetUp();
        mData.Write("locations/Manor/Hall/gameobjects.xml", kHintHall);
        mData.Write("locations/Manor/Box/gameobjects.xml", kHintBox);
    }

    // Gives one text per point: its name, its kind as a number and, for a hint between two points,
    // where it starts, as in "Hall.Clock 4 from Hall.Key".
    static std::vector<std::string> Described(const HintPointList& points)
    {
        std::vector<std::string> texts;
        for (const HintPointPtr& point : points) {
            std::string text = std::string(point->name.c_str()) + " " + std::to_string(point->kind);
            HintPointPtr source;
            // The source is read only when the call reports that there is one; otherwise the
            // pointer is left out of the text.
            if (point->GetSource(source) == HintPoint::kHasSource)
                text += " from " + std::string(source->name.c_str());
            texts.push_back(text);
        }
        return texts;
    }
    static GameObject::HintOptions ApplyQuery()
    {
        GameObject::HintOptions query;
        // All three switches are on, while objectNames is left for a test to fill.
        query.applyHints = query.selfHint = query.jumpHints = true;
        return query;
    }
};

TEST_F(LevelHintsTest, ATwoPointHintNeedsItsStartInSight)
{
    ASSERT_TRUE(Build());
    Show();
    HintPointList closed;
    Hall().CollectHintPoints(ApplyQuery(), closed);
    EXPECT_EQ(Described(closed), (std::vector<std::string> { "Hall.Lamp 3" }))
        << "the Key cannot be seen, so no hint leads from it to the Clock; points that show nothing are dropped";

    // No update runs between opening the Drawer and the second query, so the Key counts as in
    // sight without any time for a zoom.
    Hall().SetContainerOpen("Hall.Drawer", true, 0.0f);
    HintPointList open;
    Hall().CollectHintPoints(ApplyQuery(), open);
    EXPECT_EQ(Described(open), (std::vector<std::string> { "Hall.Lamp 3", "Hall.Clock 4 from Hall.Key" }));
}

TEST_F(LevelHintsTest, BeltPackItemsAreStartsOfHintsAndShowOnlyWhenTheCharacterHintNamesThem)
{
    ASSERT_TRUE(Build());
    Show();
    NewBeltPackItemInfoPtr coin(new NewBeltPackItemInfo);
    coin->id = "Coin";
    // The item is known to hints by its name with the pack's in front: the id "Coin" becomes
    // "BeltPack.Coin" below.
    mBoard->mBeltPack->AddItem(coin, 1);
    HintPointList plain;
    Hall().CollectHintPoints(ApplyQuery(), plain);
    EXPECT_EQ(Described(plain), (std::vector<std::string> { "Hall.Lamp 3" }));

    GameObject::HintOptions character = ApplyQuery();
    // This name is the sole difference between the two queries, so the extra point in the second
    // list comes from it.
    character.objectNames.insert("BeltPack.Coin");
    HintPointList named;
    Hall().CollectHintPoints(character, named);
    EXPECT_EQ(Described(named), (std::vector<std::string> { "BeltPack.Coin 2", "Hall.Lamp 3" }))
        << "the named item's character point, of priority 2, comes first";
}

TEST_F(LevelHintsTest, AChangedStateRefreshesTheHintsOfItsOwnLevelOnly)
{
    ASSERT_TRUE(Build());
    Show();
    Level_Board& hall = Hall();
    // The level's own list is still empty after Build and Show; the queries in the other tests
    // fill lists passed in by the caller.
    EXPECT_TRUE(hall.hints.empty());
    // The event carries a level's name, and the hall must leave its list alone when the name is
    // another's.
    Zeth::RaiseEvent(GameEvent_stateHaseBeenChanged { "Box" });
    EXPECT_TRUE(hall.hints.empty());
    Zeth::RaiseEvent(GameEvent_stateHaseBeenChanged { "Hall" });
    EXPECT_EQ(Described(hall.hints), (std::vector<std::string> { "Hall.Lamp 3" }));

    // Points of a popup level are on the screen, moved by the popup's corner (412, 284).
    HintPointList popup;
    Box().CollectHintPoints(ApplyQuery(), popup);
    ASSERT_EQ(popup.size(), 1u);
    const Quodle::TRect<int> coin = Box().FindObject("Coin")->GetRect();
    // The object's rectangle is relative to the popup, so the expected point is its middle plus
    // the popup's corner. A rectangle at (30, 30) of 40 by 40 would give x = 30 + 20 + 412 = 462.
    EXPECT_EQ(popup[0]->x, static_cast<float>(coin.mX + coin.mWidth / 2 + 412));
    EXPECT_EQ(popup[0]->y, static_cast<float>(coin.mY + coin.mHeight / 2 + 284));
}

} // namespace
} // namespace levels_test

#include "game/levels/LevelFixture.h"

#include "Game/Container.h"

#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace levels_test {
namespace {

// The Lamp may be hinted at; the Key, which the Clock takes, lies in the closed Drawer.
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

class LevelHintsTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        mData.Write("locations/Manor/Hall/gameobjects.xml", kHintHall);
    }

    static std::vector<std::string> Described(const HintPointList& points)
    {
        std::vector<std::string> texts;
        for (const HintPointPtr& point : points) {
            std::string text = std::string(point->name.c_str()) + " " + std::to_string(point->kind);
            HintPointPtr source;
            if (point->GetSource(source) == HintPoint::kHasSource)
                text += " from " + std::string(source->name.c_str());
            texts.push_back(text);
        }
        return texts;
    }
    static GameObject::HintOptions ApplyQuery()
    {
        GameObject::HintOptions query;
        query.applyHints = query.selfHint = query.jumpHints = true;
        return query;
    }
};

TEST_F(LevelHintsTest, ATwoPointHintNeedsItsStartInSight)
{
    ASSERT_TRUE(Build());
    Show();
    HintPointList closed;
    Hall().CollectHints(ApplyQuery(), closed);
    EXPECT_EQ(Described(closed), (std::vector<std::string> { "Hall.Lamp 3", "Hall.Clock 0" }))
        << "the Key cannot be seen, so no hint leads from it to the Clock";

    Hall().SetContainerOpen("Hall.Drawer", true, 0.0f);
    HintPointList open;
    Hall().CollectHints(ApplyQuery(), open);
    EXPECT_EQ(Described(open),
        (std::vector<std::string> { "Hall.Lamp 3", "Hall.Clock 4 from Hall.Key", "Hall.Clock 0", "Hall.Key 0" }));
}

TEST_F(LevelHintsTest, AChangedStateRefreshesTheHintsOfItsOwnLevelOnly)
{
    ASSERT_TRUE(Build());
    Show();
    Level_Board& hall = Hall();
    EXPECT_TRUE(hall.hints.empty());
    Zeth::RaiseEvent(GameEvent_stateHaseBeenChanged { "Box" });
    EXPECT_TRUE(hall.hints.empty());
    Zeth::RaiseEvent(GameEvent_stateHaseBeenChanged { "Hall" });
    EXPECT_EQ(Described(hall.hints), (std::vector<std::string> { "Hall.Lamp 3", "Hall.Clock 0" }));

    // Points of a popup level are on the screen, moved by the popup's corner (412, 284).
    HintPointList popup;
    Box().CollectHints(ApplyQuery(), popup);
    ASSERT_EQ(popup.size(), 1u);
    const Quodle::TRect<int> coin = Box().FindObject("Coin")->GetRect();
    EXPECT_EQ(popup[0]->x, static_cast<float>(coin.mX + coin.mWidth / 2 + 412));
    EXPECT_EQ(popup[0]->y, static_cast<float>(coin.mY + coin.mHeight / 2 + 284));
}

} // namespace
} // namespace levels_test

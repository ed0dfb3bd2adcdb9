// A level script that drives its level through the game's bindings: on the player's press it
// reads what was clicked, changes states by name and by number, moves and turns an object by an
// angle worked out in degrees, and asks for an object that is not there.

#include "game/levels/LevelFixture.h"

#include "Game/RegisterScriptMath.h"
#include "GameObjects/GameObject.h"

#include <gtest/gtest.h>

namespace {

const char* const kDrivingScript = R"(
calls <- [];
function hall(level) {
    return {
        level = level,
        onMouseDown = function(x, y, button, clicks) {
            local l = this.level;
            ::calls.append("pressed " + l.getClickedObject());
            l.setState("Lamp", "lit");
            l.setState("Chest", 1);
            l.setPos("Cup", Vec3(10, 20, 3));
            l.setAngle("Cup", asin(1));
            local p = l.getPos("Cup");
            ::calls.append(l.getStateName("Lamp") + " " + l.getStateNum("Chest") + " " + p.x + "," + p.y + "," + p.z
                + " " + castf2i(l.getAngle("Cup") + 0.5));
            l.setState("Ghost", "lit");
            ::calls.append(l.getStateName("Ghost") + "|" + l.getPos("Ghost").x + "|" + l.getAlpha("Ghost"));
        }
    };
}
)";

class LevelScriptTest : public levels_test::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        RegisterScriptMath(mVM);
        mData.Write("locations/Manor/Hall/hall.nut", kDrivingScript);
        ASSERT_TRUE(Build());
        Show();
        SkipFadeIn();
    }
};

TEST_F(LevelScriptTest, AScriptDrivesItsLevelThroughTheBindings)
{
    Hall().MouseEnter();
    Hall().MouseDown(100, 100, 0, 1);
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string> { "pressed Lamp", "lit 1 10,20,3 90", "|-1|255" }))
        << "an object that is not there changes nothing and reads as none";
    EXPECT_EQ(Hall().FindObject("Lamp")->GetStateName(), "lit");
    EXPECT_EQ(Hall().FindObject("Chest")->GetStateName(), "seen");
    const Vector3 cup = Hall().FindObject("Cup")->GetPos();
    EXPECT_FLOAT_EQ(cup.x, 10.0f);
    EXPECT_FLOAT_EQ(cup.y, 20.0f);
}

} // namespace

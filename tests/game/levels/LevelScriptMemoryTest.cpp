// Each level of a location has a share of the memory that the levels' scripts may hold: a level whose
// script keeps all it can leaves the next level's script its share to load, and the machine's own
// scripts (the strategy guide's, the windows') their reserve.
#include "game/levels/LevelFixture.h"

#include "support/MessageBoxRecorder.h"

#include <chrono>
#include <sstream>

namespace {

using Strings = std::vector<std::string>;

// The hall's script keeps all the memory it is given.
const char* const kHoardingHall = R"(
calls <- [];
kept <- [];
function hall(level) {
    try { while (true) kept.append(blob(1 << 20)); } catch (e) { ::calls.append("hall: " + e); }
    return { level = level };
}
)";

// The box's script needs 8 MiB to load, and then keeps all it is given too.
const char* const kBox = R"(<Scene>
  <ScriptObj path="locations/Manor/Box/box"/>
  <GameObjects rect="512 384 200 200">
    <GameObject name="Coin" type="ClickObj">
      <Collision><CollisionRect center="50 50" wh="40 40"/></Collision>
      <State name="plain"/>
    </GameObject>
  </GameObjects>
</Scene>)";
const char* const kHoardingBox = R"(
function box(level) {
    local room = blob(8 << 20);
    ::calls.append("box: " + room.len());
    room = null;
    try { while (true) ::kept.append(blob(1 << 20)); } catch (e) { ::calls.append("box: " + e); }
    return { level = level };
}
)";

class LevelScriptMemoryTest : public levels_test::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // A reserve of 4 MiB, and a share of 14 MiB for each of the two levels.
        mVM.SetMemoryLimit(size_t(32) << 20);
        mVM.SetCallTime(std::chrono::seconds(60), std::chrono::seconds(60));
    }

    testing_support::MessageBoxRecorder mBoxes;
};

TEST_F(LevelScriptMemoryTest, AHoardingLevelLeavesTheNextLevelAndTheMachinesScriptsTheirMemory)
{
    mData.Write("locations/Manor/Hall/hall.nut", kHoardingHall);
    mData.Write("locations/Manor/Box/gameobjects.xml", kBox);
    mData.Write("locations/Manor/Box/box.nut", kHoardingBox);
    mData.Mount();
    ASSERT_TRUE(Build());
    EXPECT_EQ(ScriptCalls(),
        (Strings {
            "hall: the memory limit is reached", "box: 8388608", "box: the memory limit is reached" }));
    EXPECT_FALSE(Box().scriptObject.IsNull());

    // Both levels keep what they got, and the machine's own scripts still have their reserve.
    std::istringstream text("local pages = blob(3 << 20); return pages.len();");
    Sqwrap::Function guide = mVM.Compile(text, "guide.nut");
    ASSERT_TRUE(guide.BeginCall());
    Sqwrap::Object pages;
    EXPECT_TRUE(guide.EndCall(pages, 0));
    EXPECT_EQ(sq_objtointeger(&pages.Get()), 3 << 20);
    for (const auto& box : mBoxes.boxes())
        EXPECT_NE(box.caption, "Script Runtime Error") << box.text;
}

} // namespace

// Level scripts are data: one that keeps no hold on its level, fails, never ends or keeps natives busy
// leaves the location playable. Each fault is reported once, naming the script's file and line.
#include "game/levels/LevelFixture.h"

#include "support/MessageBoxRecorder.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kScriptFile = "locations/Manor/Hall/hall.nut";

class HostileLevelScriptTest : public levels_test::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // Plenty for the scripts here, and spent at once by one that never ends.
        mVM.SetCallStepBudget(100000);
        // Reached in a few steps by a script that grows its data.
        mVM.SetMemoryLimit(size_t(8) << 20);
    }

    // The hall's script replaced; the location built and shown.
    void BuildWithScript(const std::string& script)
    {
        mData.Write(kScriptFile, "calls <- [];\n" + script);
        mData.Mount();
        ASSERT_TRUE(Build());
        Show();
        SkipFadeIn();
    }

    // The script error boxes so far; each must name the script's file and the line.
    std::vector<std::string> Reports(int line) const
    {
        std::vector<std::string> texts;
        for (const auto& box : mBoxes.boxes()) {
            if (box.caption != "Script Runtime Error")
                continue;
            EXPECT_NE(box.text.find(std::string("File: ") + kScriptFile), std::string::npos) << box.text;
            EXPECT_NE(box.text.find("Line: " + std::to_string(line) + "\n"), std::string::npos) << box.text;
            texts.push_back(box.text);
        }
        return texts;
    }

    // The script's only error box, at that line, says why.
    void ExpectOneReport(int line, const std::string& why) const
    {
        const std::vector<std::string> reports = Reports(line);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(why), std::string::npos) << reports[0];
    }

    // The hall's level gets an update hook that does its work on line 4 and a mouse hook that only
    // notes its calls; the update hook is stopped at each call, reported once with why it was (at
    // its first stop), and called no more after that many calls, and the mouse hook goes on.
    void ExpectUpdateHookStopped(const std::string& work, const std::string& why, int calls)
    {
        BuildWithScript(R"(function hall(level) {
    return {
        onUpdate = function(dt) { ::calls.append("update"); )"
            + work + R"( },
        onMouseUp = function(x, y, button, clicks) { ::calls.append("up"); }
    };
})");
        for (int i = 0; i <= calls; ++i)
            Update(0.02f);
        Click(600, 600);
        Strings expected(std::size_t(calls), "update");
        expected.push_back("up");
        EXPECT_EQ(ScriptCalls(), expected);
        ExpectOneReport(4, why);
    }

    // The level still plays: its objects answer and the pressed object is found by the script class.
    void ExpectPlayable()
    {
        Level_Board& hall = Hall();
        EXPECT_EQ(hall.objects.size(), 4u);
        Click(100, 100);
        EXPECT_EQ(hall.FindObject("Lamp")->GetStateName(), "lit");
        Update(0.1f);
    }

    testing_support::MessageBoxRecorder mBoxes;
};

// The script gets the level while the level is still being built; a script that keeps no reference
// to it, or fails before it could, must not take the level with it.
TEST_F(HostileLevelScriptTest, AScriptThatKeepsNoHoldOnItsLevelLeavesTheLevelBuilt)
{
    BuildWithScript("function hall(level) { return {}; }");
    EXPECT_FALSE(Hall().scriptObject.IsNull());
    EXPECT_TRUE(Reports(0).empty());
    ExpectPlayable();
}

TEST_F(HostileLevelScriptTest, AScriptThatFailsBeforeKeepingItsLevelIsReportedAndTheLevelPlays)
{
    BuildWithScript("function hall(level) {\n  local held = level; throw \"no level for me\"; }");
    EXPECT_TRUE(Hall().scriptObject.IsNull());
    ExpectOneReport(3, "no level for me");
    ExpectPlayable();
}

// A hook that fails is reported once and called no more; the other hooks go on.
TEST_F(HostileLevelScriptTest, AFailingHookIsReportedOnceAndTheOthersGoOn)
{
    BuildWithScript(R"(function hall(level) {
    return {
        onUpdate = function(dt) { ::calls.append("update"); throw "update fails"; },
        onMouseUp = function(x, y, button, clicks) { ::calls.append("up"); }
    };
})");
    for (int i = 0; i < 5; ++i)
        Update(0.02f);
    Click(600, 600);
    Click(600, 600);
    EXPECT_EQ(ScriptCalls(), (Strings { "update", "up", "up" }));
    ExpectOneReport(4, "update fails");
}

// A script that never ends, or spends its time in natives over large data, is stopped by its step
// budget and reported, and the game goes on; a hook is called no more once it is stopped on three
// calls in a row. Each runaway is one line of script.
class RunawayScriptTest : public HostileLevelScriptTest, public testing::WithParamInterface<const char*> { };

TEST_P(RunawayScriptTest, ARunawayHookIsStoppedAndCalledNoMoreAfterThreeCallsInARow)
{
    ExpectUpdateHookStopped(GetParam(), "the step budget is spent", 3);
}

TEST_P(RunawayScriptTest, ARunawayLevelScriptIsStoppedAndTheLevelPlaysWithoutIt)
{
    BuildWithScript(std::string("function hall(level) {\n  ") + GetParam() + " }");
    EXPECT_TRUE(Hall().scriptObject.IsNull());
    ExpectOneReport(3, "the step budget is spent");
    ExpectPlayable();
}

INSTANTIATE_TEST_SUITE_P(Runaways, RunawayScriptTest,
    testing::Values("for (local i = 0;; ++i) {}",
        "local s = \"x\"; for (local i = 0; i < 20; ++i) s += s; for (local i = 0; i < 10000; ++i) "
        "s.find(\"y\");",
        "local a = array(1 << 16, 0); for (local i = 0; i < 1000; ++i) a.sort();"));

// A script that grows its data without end is stopped at the machine's memory limit, reported as the
// step budget is, and gives its memory back. The budget is the game's here: growing to the limit
// pays for the bytes joined and the elements made, more than the small budget of the other tests.
TEST_F(HostileLevelScriptTest, AHookThatGrowsItsDataIsStoppedReportedAndCalledNoMore)
{
    mVM.SetCallStepBudget(Sqwrap::VM::kCallStepBudget);
    ExpectUpdateHookStopped(
        "local s = \"x\"; for (local i = 0; i < 40; ++i) s = s + s;", "the memory limit is reached", 1);
    EXPECT_LT(sq_getmemoryused(mVM.Handle()), size_t(4) << 20);
    ExpectPlayable();
}

TEST_F(HostileLevelScriptTest, ALevelScriptThatGrowsItsDataIsStoppedAndTheLevelPlaysWithoutIt)
{
    mVM.SetCallStepBudget(Sqwrap::VM::kCallStepBudget);
    BuildWithScript("function hall(level) {\n  local a = []; while (true) a.append(array(1000)); }");
    EXPECT_TRUE(Hall().scriptObject.IsNull());
    ExpectOneReport(3, "the memory limit is reached");
    ExpectPlayable();
}

} // namespace

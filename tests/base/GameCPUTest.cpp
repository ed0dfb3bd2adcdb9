/*
 * Sends text commands through RaiseAppCommand to a living GameCPU and checks which handler
 * answers, what rest of the text it gets, and which result comes back in the command. Names form a
 * tree of numbered nodes that FindCommand and Bind extend. The fixture opens a log in a folder of
 * its own and records message boxes, so that a report of an unhandled command can be compared as
 * text. The last test covers a separate, process-wide table of handlers chosen by prefix.
 */
#include "vorn/core/GameCPU.h"

#include "vorn/core/AppCommand.h"
#include "vorn/core/Debug.h"
#include "vorn/core/VornCommon.h"
#include "vorn/misc/AppProps.h"

#include "compat/win32/WinMessageBox.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using testing_support::MessageBoxRecorder;
using testing_support::TempDir;
using Zeth::GameCPU;

namespace {

// Command names that are never the beginning of one another ("cm:n007"): a handled name also takes
// every longer text that begins with it.
std::string Numbered(const char* stem, int i)
{
    char name[32];
    // Three digits with leading zeros keep the names equally long for 0 to 999. Without them
    // "cm:n1" would also take "cm:n10".
    std::snprintf(name, sizeof name, "%s%03d", stem, i);
    return name;
}

// Reports of unhandled commands are logged into a folder of the test's own.
class GameCPUTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log goes below the user data folder, so AppInfo and its folder must be set before
        // OpenLog. A log still open from earlier is closed first.
        vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(mDir.path().c_str(), true));
        vorn::debug::CloseLog();
        vorn::debug::OpenLog("commands");
    }
    void TearDown() override
    {
        // Runs in the opposite order of SetUp: the log is closed while AppInfo still exists.
        vorn::debug::CloseLog();
        vorn::AppInfo::Destroy();
    }

    static vorn::AppCommand Raise(const char* text, const char* argument = "")
    {
        return vorn::RaiseAppCommand({ text, argument, 0 });
    }

    TempDir mDir;
    MessageBoxRecorder mBoxes;
    std::vector<std::string> mCalls;
};

} // namespace

TEST_F(GameCPUTest, NamesBelowAGroupGetTheRestAsArgument)
{
    GameCPU cpu;
    cpu.FindCommand("cm:");
    cpu.FindCommand("cm:level.");
    cpu.Bind("cm:level.next", [this](const char* rest) {
        mCalls.push_back(std::string("next:") + rest);
        return 1;
    });
    cpu.Bind("cm:level.prev", [this](const char* rest) {
        mCalls.push_back(std::string("prev:") + rest);
        return 2;
    });
    // A callable that returns nothing gives the result 0. The rest of the text comes as it stands,
    // with the space before "12" still in it.
    cpu.Bind("cm:level.jump", [this](const char* rest) { mCalls.push_back(std::string("jump:") + rest); });

    EXPECT_EQ(Raise("cm:level.prev").result, 2);
    EXPECT_EQ(Raise("cm:level.next").result, 1);
    EXPECT_EQ(Raise("cm:level.jump 12").result, 0);
    EXPECT_EQ(mCalls, (std::vector<std::string> { "prev:", "next:", "jump: 12" }));
    EXPECT_TRUE(mBoxes.boxes().empty());
}

TEST_F(GameCPUTest, FindCommandBuildsTheNameTree)
{
    GameCPU cpu;
    // Nodes are numbered from 1 in the order in which their names first appear, and asking for a
    // known name returns its old number without using up a new one.
    EXPECT_EQ(cpu.FindCommand("cm:"), 1);
    EXPECT_EQ(cpu.FindCommand("cm:"), 1);
    EXPECT_EQ(cpu.FindCommand("cm:level."), 2);
    EXPECT_EQ(cpu.FindCommand("cm:app."), 3);
    EXPECT_EQ(cpu.FindCommand("cm:level.next"), 4);
    EXPECT_EQ(cpu.FindCommand("cm:level.next"), 4);
    EXPECT_EQ(cpu.FindCommand("cm:app.quit"), 5);
    EXPECT_EQ(cpu.FindCommand("cm:level."), 2);
}

TEST_F(GameCPUTest, AHandledNameTakesLongerTextsThatBeginWithIt)
{
    GameCPU cpu;
    cpu.Bind("cm:app.dev", [this](const char* rest) { mCalls.push_back(rest); });
    Raise("cm:app.devmode");
    EXPECT_EQ(mCalls, (std::vector<std::string> { "mode" }));
    // Looking up the longer text finds the node of the handled name instead of making a new one
    // below it.
    EXPECT_EQ(cpu.FindCommand("cm:app.devmode"), cpu.FindCommand("cm:app.dev"));
}

// Whether a text reaches a handler, as a raise of it would, without running one.
TEST_F(GameCPUTest, HandlesTellsTheTextsThatReachAHandler)
{
    GameCPU cpu;
    cpu.FindCommand("cm:app.");
    cpu.Bind("cm:app.quit", [this] { mCalls.push_back("quit"); });
    cpu.Bind("cm:location.start", [](int) {});
    const struct {
        const char* text;
        bool handled;
    } cases[] = {
        { "cm:app.quit", true },
        { "cm:location.start 2", true },
        { "cm:app.quitnow", true }, // a handled name takes longer texts
        { "cm:app.qiut", false },
        { "cm:app.", false }, // a group, not a command
        { "cm:", false },
        { "app.quit", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cpu.Handles(c.text), c.handled) << c.text;
    EXPECT_TRUE(mCalls.empty());
}

TEST_F(GameCPUTest, IntegerAndPlainCallables)
{
    GameCPU cpu;
    std::vector<int> indexes;
    cpu.Bind("cm:location.start", [&](int index) { indexes.push_back(index); });
    cpu.Bind("cm:app.quit", [&] { return 7; });
    // A callable that takes an int gets the number read from the rest of the text: " 3" gives 3
    // and "-2" gives -2, while an empty rest or " x" gives -1.
    for (const char* text :
        { "cm:location.start 3", "cm:location.start", "cm:location.start x", "cm:location.start-2" })
        Raise(text);
    EXPECT_EQ(indexes, (std::vector<int> { 3, -1, -1, -2 }));
    EXPECT_EQ(Raise("cm:app.quit").result, 7);
}

TEST_F(GameCPUTest, RegisteringAgainReplacesTheHandler)
{
    GameCPU cpu;
    cpu.Bind("cm:app.x", [] { return 1; });
    int node = cpu.FindCommand("cm:app.x");
    cpu.Bind("cm:app.x", [] { return 2; });
    EXPECT_EQ(cpu.FindCommand("cm:app.x"), node);
    EXPECT_EQ(Raise("cm:app.x").result, 2);
}

TEST_F(GameCPUTest, UnhandledCmCommandIsReported)
{
    GameCPU cpu;
    cpu.Bind("cm:level.next", [] { return 1; });
    EXPECT_EQ(Raise("cm:level.nothing", "param").result, 0);
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    const auto& box = mBoxes.boxes()[0];
    EXPECT_EQ(box.caption, "DBG_MSGBOX");
    EXPECT_EQ(box.flags, unsigned(MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_OK));
    // The report is compared as a whole, so its file name, line number and blank lines are fixed
    // text that must stay as it is.
    EXPECT_EQ(box.text,
        "App: test_base\nFile: ..\\..\\..\\vorn\\core\\VornCommon\nLine: 32\n\n"
        "VornCM_OnCommandFinally( \"cm:level.nothing\",  )   \n\n");

    // A text that does not even begin with "cm:" is ignored quietly.
    mBoxes.clear();
    EXPECT_NE(Raise("hello").result, 0);
    EXPECT_TRUE(mBoxes.boxes().empty());
}

TEST_F(GameCPUTest, SpecialHandlersCanBeReplaced)
{
    GameCPU cpu;
    // The null name stands for the handler of "cm:" texts that nobody registered, and the empty
    // name for that of texts outside "cm:". Both receive the whole text, not a rest.
    cpu.Bind(nullptr, [this](const char* text) { mCalls.push_back(std::string("unregistered:") + text); });
    cpu.Bind("", [this](const char* text) { mCalls.push_back(std::string("unmatched:") + text); });
    Raise("cm:who");
    Raise("who");
    EXPECT_EQ(mCalls, (std::vector<std::string> { "unregistered:cm:who", "unmatched:who" }));
}

TEST_F(GameCPUTest, EmptyHandlerIsReportedNotCalled)
{
    GameCPU cpu;
    // Calling an empty function object would throw; the raise reports it in a box instead and
    // gives 0.
    cpu.SetHandler("cm:empty", GameCPU::Handler());
    EXPECT_EQ(Raise("cm:empty").result, 0);
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_EQ(mBoxes.boxes()[0].caption, "Assertion Failed!");
    EXPECT_NE(mBoxes.boxes()[0].text.find("call to empty boost::function"), std::string::npos);
}

TEST_F(GameCPUTest, HandlerMayRegisterHandlersWhileItRuns)
{
    GameCPU cpu;
    // The running handler adds forty names and then replaces itself, so neither the growth nor the
    // replacement may destroy the callable before it returns. The first raise still gives 5, and
    // the replacement answers from the second on.
    cpu.Bind("cm:grow", [&](const char*) {
        for (int i = 0; i < 40; ++i)
            cpu.Bind(Numbered("cm:made.", i).c_str(), [i] { return i; });
        cpu.Bind("cm:grow", [] { return -1; });
        return 5;
    });
    EXPECT_EQ(Raise("cm:grow").result, 5);
    EXPECT_EQ(Raise("cm:grow").result, -1);
    EXPECT_EQ(Raise("cm:made.039").result, 39);
}

TEST_F(GameCPUTest, FullNameTableRefusesNewNamesAndKeepsTheOld)
{
    GameCPU cpu;
    // Names 000 to 253 fit and the other 46 are refused, yet only the first refusal shows a box.
    for (int i = 0; i < 300; ++i)
        cpu.Bind(Numbered("cm:n", i).c_str(), [i] { return i + 1; });
    // The first refused name is reported; its box answers OK at once, which silences the site.
    EXPECT_EQ(mBoxes.boxes().size(), 1u);
    // 0 is the answer for a name that is neither known nor can be added; real nodes start at 1.
    EXPECT_EQ(cpu.FindCommand("cm:n299"), 0);
    EXPECT_EQ(Raise("cm:n253").result, 254);
    EXPECT_EQ(Raise("cm:n000").result, 1);
    mBoxes.clear();
    EXPECT_EQ(Raise("cm:n254").result, 0); // never registered: reported as unhandled
    EXPECT_EQ(mBoxes.boxes().at(0).caption, "DBG_MSGBOX");
}

TEST_F(GameCPUTest, ProcessorStopsListeningWhenDestroyed)
{
    {
        GameCPU cpu;
        cpu.Bind("cm:x", [] { return 3; });
        EXPECT_EQ(Raise("cm:x").result, 3);
    }
    // With no processor left there is nobody to report the command either: the result is 0 and no
    // box appears.
    EXPECT_EQ(Raise("cm:x").result, 0);
    EXPECT_TRUE(mBoxes.boxes().empty());
}

namespace {

// RecordRow is a plain function and can capture nothing, so it finds the list through this
// pointer. It is valid only while RowsDispatchByPrefix runs, since the list is local there.
std::vector<std::string>* gRowCalls = nullptr;

int RecordRow(const char* command, const char* argument, std::intptr_t extra)
{
    gRowCalls->push_back(std::string(command) + "|" + argument + "|" + std::to_string(extra));
    // The number of calls so far serves as the result, which shows which call's result
    // DispatchCommand passed on.
    return static_cast<int>(gRowCalls->size());
}

// Adds rows to the process-wide table; returns whether every step went as expected.
bool RowsDispatchByPrefix(const MessageBoxRecorder& boxes)
{
    std::vector<std::string> calls;
    gRowCalls = &calls;
    bool ok = vorn::AddCommandHandler("cm:rows.", &RecordRow);
    ok = ok && vorn::DispatchCommand("cm:rows.a", "p", 9) == 1;
    // No row matches this text, so the result is 0 and the one box is the report of it.
    ok = ok && vorn::DispatchCommand("cm:other", "", 0) == 0 && boxes.boxes().size() == 1;
    // An empty prefix matches every command, so from here on "cm:rows." texts reach two rows.
    ok = ok && vorn::AddCommandHandler("", &RecordRow);
    ok = ok && vorn::DispatchCommand("cm:rows.b", "", 0) == 3; // both rows; the last result counts
    // Two rows are already taken, so counting from 2 fills the table exactly and the next row must
    // be refused.
    for (int i = 2; i < vorn::kMaxCommandHandlers; ++i)
        ok = ok && vorn::AddCommandHandler("x", &RecordRow);
    ok = ok && !vorn::AddCommandHandler("y", &RecordRow);
    return ok && calls == std::vector<std::string> { "cm:rows.a|p|9", "cm:rows.b||0", "cm:rows.b||0" };
}

} // namespace

// Checks made in the child do not reach this process, so the helper returns one bool and the exit
// code carries it back.
TEST_F(GameCPUTest, DispatchRowsByPrefix)
{
    // The table is process-wide, so its rows are added in a child process only.
    EXPECT_EXIT(std::exit(RowsDispatchByPrefix(mBoxes) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

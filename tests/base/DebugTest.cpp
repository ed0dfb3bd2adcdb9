#include "vorn/core/Debug.h"

#include "compat/win32/WinMessageBox.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"
#include "vorn/core/FileSystem.h"
#include "vorn/misc/AppProps.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace vorn::debug;
using testing_support::MessageBoxRecorder;
using testing_support::TempDir;

namespace {

constexpr unsigned kFlagsOk = 0x12010;
constexpr unsigned kFlagsChoices = 0x12012;

// Each test logs into "test.log" of a fresh user data folder.
class DebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(mDir.path().c_str(), true));
        ResetMessage();
        CloseLog();
        OpenLog("test");
        vorn::gDeveloperMode = false;
    }
    void TearDown() override
    {
        ResetMessage();
        CloseLog();
        vorn::gDeveloperMode = false;
        vorn::AppInfo::Destroy();
    }
    std::string logText()
    {
        FlushLog();
        return TempDir::read(mDir / LogName());
    }

    TempDir mDir;
};

using DebugDeathTest = DebugTest;

} // namespace

TEST_F(DebugTest, MessagesReachTheLogInOrderEachOnce)
{
    SetLocation("a.cpp", 1);
    MessageStream() << "first " << 42;
    EndMessage();
    SetLocation("b.cpp", 2);
    MessageStream() << "second " << 1.5;
    EndMessage();
    EXPECT_EQ(logText(), "first 42\nsecond 1.5\n");
    EXPECT_EQ(logText(), "first 42\nsecond 1.5\n");
}

// Writers end their lines, begin them, or do neither: each text gets a line of its own, and no
// empty line comes of a writer that both ends its line and begins the next.
TEST_F(DebugTest, EveryTextEndsItsLine)
{
    const struct {
        std::vector<std::string> texts;
        const char* log;
    } cases[] = {
        { { "Content error: a", "Content error: b" }, "Content error: a\nContent error: b\n" },
        { { "ended\n", "\nbegun", "neither" }, "ended\nbegun\nneither\n" },
        { { "\n\nafter an empty line", "two\nlines" }, "\nafter an empty line\ntwo\nlines\n" },
        { { "\n", "", "kept" }, "kept\n" },
    };
    for (const auto& c : cases) {
        CloseLog();
        std::filesystem::remove(mDir / LogName());
        OpenLog("test");
        for (const std::string& text : c.texts)
            VORN_LOG(text.c_str());
        EXPECT_EQ(logText(), c.log) << c.texts.front();
    }
    // A message cut at its capacity loses its line end with the rest; the log gives it back.
    CloseLog();
    std::filesystem::remove(mDir / LogName());
    OpenLog("test");
    VORN_LOG(std::string(300, 'x') << "\n");
    VORN_LOG("next");
    EXPECT_EQ(logText(), std::string(kMessageSize, 'x') + "\nnext\n");
}

TEST_F(DebugTest, MessageIsCutAtItsCapacity)
{
    SetLocation(nullptr, 0);
    MessageStream() << std::string(300, 'x') << "more";
    EXPECT_EQ(EndMessage(), kMessageSize);
    EXPECT_EQ(logText(), std::string(kMessageSize, 'x') + "\n");
}

TEST_F(DebugTest, LogNameGetsLogAppendedAndIsCut)
{
    EXPECT_EQ(LogName(), "test.log");
    CloseLog();
    OpenLog("game.log");
    EXPECT_EQ(LogName(), "game.log.log");
    CloseLog();
    OpenLog(std::string(130, 'n').c_str());
    EXPECT_EQ(LogName(), std::string(123, 'n') + ".log");
    VORN_LOG("x");
    EXPECT_EQ(logText(), "x\n");
}

TEST_F(DebugTest, ReopeningInOneRunAppends)
{
    VORN_LOG("one");
    CloseLog();
    LogHolder holder(nullptr);
    VORN_LOG("two");
    EXPECT_EQ(logText(), "one\ntwo\n");
}

TEST(DebugLogRun, FirstOpenOfARunTruncates)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no log was open before
    EXPECT_EXIT(
        {
            TempDir dir;
            dir.write("fresh.log", "older run");
            vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(dir.path().c_str(), true));
            OpenLog("fresh");
            VORN_LOG("new");
            CloseLog();
            std::exit(TempDir::read(dir / "fresh.log") == "new\n" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Every write appends: what another writer added to the file stays, followed by the run's own lines.
TEST(DebugLogRun, WritesAppendBehindWhatOthersAdded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool kept = false;
            {
                TempDir dir;
                dir.write("owned.log", "older run");
                vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(dir.path().c_str(), true));
                OpenLog("owned");
                VORN_LOG("A");
                FlushLog();
                const int other = ::open((dir / "owned.log").c_str(), O_WRONLY | O_APPEND);
                const bool wrote = ::write(other, "B\n", 2) == 2;
                VORN_LOG("C");
                CloseLog();
                kept = wrote && TempDir::read(dir / "owned.log") == "A\nB\nC\n";
                ::close(other);
            }
            std::exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A log whose name in the user's folder is taken by what is no regular file (a pipe that nobody
// reads, a folder, a link) is left as it is, and said on standard error: the open never waits on
// it, and the log goes to the program's folder instead.
TEST(DebugLogRun, ALogPlaceThatIsNoRegularFileIsLeftAloneAndSaid)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no log was open before
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        { "taken-by-a-pipe",
            [](const std::filesystem::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); } },
        { "taken-by-a-folder",
            [](const std::filesystem::path& at) { std::filesystem::create_directory(at); } },
        { "taken-by-a-link",
            [](const std::filesystem::path& at) {
                std::filesystem::create_symlink(at.string() + ".target", at);
            } },
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                TempDir dir;
                const std::filesystem::path place = dir / (std::string(c.name) + ".log");
                c.make(place);
                const auto kind = std::filesystem::symlink_status(place).type();
                vorn::AppInfo* info = vorn::AppInfo::Create();
                info->SetUserDataFolder(vorn::Path(dir.path().c_str(), true));
                OpenLog(c.name);
                VORN_LOG("instead");
                CloseLog();
                const std::filesystem::path instead
                    = std::filesystem::path(vorn::fs::ShownPath(info->ModuleFolder().c_str())) / (std::string(c.name) + ".log");
                const bool said = TempDir::read(instead) == "instead\n";
                std::filesystem::remove(instead);
                const bool leftAlone = std::filesystem::symlink_status(place).type() == kind
                    && !std::filesystem::exists(place.string() + ".target");
                std::exit(said && leftAlone ? 0 : 1);
            },
            ::testing::ExitedWithCode(0),
            std::string(c.name)
                + ".log\" is not a regular file .*: it is left alone, and the log is written to .*" + c.name
                + ".log\" instead.");
    }
}

TEST(DebugLogRun, FirstMessageOpensTheDefaultLogInTheUserDataFolder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no log was open before
    EXPECT_EXIT(
        {
            TempDir dir;
            vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(dir.path().c_str(), true));
            VORN_LOG("first");
            VORN_LOG("second");
            FlushLog();
            std::exit(TempDir::read(dir / "app_retail.log") == "first\nsecond\n" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DebugLogRun, UserDataFolderIsCreatedForTheLog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TempDir dir;
            vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path((dir / "a/b").c_str(), true));
            OpenLog("made");
            VORN_LOG("here");
            FlushLog();
            std::exit(TempDir::read(dir / "a/b/made.log") == "here\n" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without an application record the log goes beside the executable (a build folder), never into
// the working folder of whoever started the program.
TEST(DebugLogRun, WithoutApplicationRecordTheLogStaysOutOfTheWorkingFolder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TempDir dir;
            std::filesystem::current_path(dir.path());
            const std::string name = "beside_" + std::to_string(getpid());
            OpenLog(name.c_str());
            VORN_LOG("beside");
            FlushLog();
            const auto beside
                = std::filesystem::read_symlink("/proc/self/exe").parent_path() / (name + ".log");
            const bool ok = std::filesystem::is_empty(dir.path()) && TempDir::read(beside) == "beside\n";
            std::filesystem::remove(beside);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DebugLogRun, SilencedLogWritesNothingAndStaysClosed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TempDir dir;
            vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(dir.path().c_str(), true));
            SilenceLog();
            VORN_LOG("after");
            LogHolder holder("later");
            VORN_LOG("later");
            FlushLog();
            std::exit(std::filesystem::is_empty(dir.path()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DebugShortenLeft, KeepsShortTextsAndShortensLongOnesFromTheLeft)
{
    const std::string fifty(50, 'f');
    EXPECT_EQ(ShortenLeft(fifty.c_str(), 50), fifty);
    const char sixty[] = "0123456789012345678901234567890123456789012345678901234567890";
    std::string shortened = ShortenLeft(sixty + 1, 50);
    EXPECT_EQ(shortened, "..." + std::string(sixty + 1 + 13));
    EXPECT_EQ(shortened.size(), 50u);
    EXPECT_EQ(std::string(sixty).substr(0, 20), "01234567890123456789"); // the caller's text is untouched
}

TEST_F(DebugTest, ReportShowsAndLogsLocationExpressionAndMessage)
{
    MessageBoxRecorder boxes(IDRETRY);
    SetLocation("..\\..\\..\\vorn\\misc\\AppProps", 34);
    MessageStream() << "no properties";
    EndMessage();
    EXPECT_EQ(Report("Caption", "a || b", true), IDRETRY);

    const std::string text = "App: test_base\n"
                             "File: ..\\..\\..\\vorn\\misc\\AppProps\nLine: 34\n\n"
                             "Expression: a || b\n\n"
                             "no properties   \n\n";
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, text);
    EXPECT_EQ(boxes.boxes()[0].caption, "Caption");
    EXPECT_EQ(boxes.boxes()[0].flags, kFlagsChoices);
    EXPECT_EQ(logText(), "\nCaption\n----------------\n" + text + "----------------\n");

    // A report after a line its writer left open is set apart by an empty line all the same.
    VORN_LOG("open");
    FlushMessage();
    Report("Next", "", false);
    EXPECT_NE(logText().find("----------------\nopen\n\nNext\n----------------\nApp: "), std::string::npos)
        << logText();
}

TEST_F(DebugTest, ReportLeavesOutWhatIsMissingAndShortensLongNames)
{
    MessageBoxRecorder boxes;
    EXPECT_EQ(Report("Bare", "", false), IDOK) << "a box without a choice waits, and its caller goes on";
    EXPECT_EQ(boxes.boxes()[0].text, "App: test_base\n");
    EXPECT_EQ(boxes.boxes()[0].flags, kFlagsOk);

    const std::string file = std::string(13, 'd') + "\\" + std::string(46, 'f');
    SetLocation(file.c_str(), 7);
    Report("Long", nullptr, false);
    EXPECT_EQ(boxes.boxes()[1].text, "App: test_base\nFile: ..." + file.substr(13) + "\nLine: 7\n\n");
    EXPECT_EQ(file.substr(0, 13), std::string(13, 'd'));
}

// The build machine's folders stay out of boxes and logs: a source is named from the project's root.
TEST_F(DebugTest, ReportNamesSourcesFromTheProjectRoot)
{
    MessageBoxRecorder boxes;
    VORN_LOG("here");
    Report("Here", nullptr, false);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("\nFile: tests/base/DebugTest.cpp\n"), std::string::npos)
        << boxes.boxes()[0].text;
}

TEST_F(DebugTest, AssertionAnswersAndIgnoreFlag)
{
    MessageBoxRecorder boxes(IDRETRY);
    std::atomic<bool> ignored { false };

    vorn::gDeveloperMode = true; // the developer's box offers Retry and Ignore
    AssertFailed("x", &ignored); // Retry goes on and leaves the site active
    EXPECT_FALSE(ignored);
    boxes.setResult(IDIGNORE);
    AssertFailed("x", &ignored);
    EXPECT_TRUE(ignored);
    AssertFailed("x", nullptr); // Ignore without a flag just goes on
    ASSERT_EQ(boxes.boxes().size(), 3u);
    // The player's box, whose one answer is OK, goes on too (content must not end the game) and
    // silences the site.
    vorn::gDeveloperMode = false;
    std::atomic<bool> played { false };
    AssertFailed("x", &played);
    EXPECT_TRUE(played);
    AssertFailed("x", &played);
    AssertFailed("x", nullptr);
    ASSERT_EQ(boxes.boxes().size(), 5u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Assertion Failed!");

    // A silenced site shows nothing and leaves the message pending for the next flush.
    boxes.clear();
    const std::string before = logText();
    SetLocation("f", 1);
    MessageStream() << "pending";
    EndMessage();
    AssertFailed("x", &ignored);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(logText(), before + "pending\n");
}

// The listener hears of each assertion shown, in one text, before its box; other reports and a
// silenced site tell it nothing.
TEST_F(DebugTest, AssertionsAreToldToTheListenerBeforeTheirBox)
{
    static std::vector<std::string> told;
    static MessageBoxRecorder* recorder = nullptr;
    static std::size_t boxesWhenTold = 0;
    told.clear();
    MessageBoxRecorder boxes(IDOK);
    recorder = &boxes;
    AssertionListener = +[](const char* text) {
        told.emplace_back(text);
        boxesWhenTold = recorder->boxes().size();
    };
    SetLocation("vorn/_quodle/res/XMLParser.cpp", 76);
    MessageStream() << "UTF-16LE not supported: guis/x.xml   \n";
    EndMessage();
    AssertFailed("UTF-16LE not supported", nullptr);
    EXPECT_EQ(boxesWhenTold, 0u);
    SetLocation("a.cpp", 3);
    AssertFailed("count > 0", nullptr);
    std::atomic<bool> silenced { true };
    AssertFailed("x", &silenced);
    Report("Script Runtime Error", nullptr, false);
    AssertionListener = nullptr;
    AssertFailed("after", nullptr);
    EXPECT_EQ(told,
        (std::vector<std::string> {
            "Assertion Failed! vorn/_quodle/res/XMLParser.cpp, line 76: UTF-16LE not supported: guis/x.xml",
            "Assertion Failed! a.cpp, line 3: count > 0" }));
    EXPECT_EQ(boxes.boxes().size(), 4u);
}

// No report waits for the player where it is made, on whatever thread: the report is logged and
// told at once, its box queued for the main loop, and its caller goes on with OK. Boxes whose answer
// matters are shown where they are made.
TEST_F(DebugTest, BoxesWithoutAChoiceAreQueuedForTheMainLoop)
{
    static std::vector<std::string> shown;
    static std::vector<std::string> told;
    shown.clear();
    told.clear();
    const MessageBoxFn previous = MessageBoxHook.exchange(+[](const char*, const char* caption, unsigned) {
        shown.emplace_back(caption);
        return IDIGNORE;
    });
    AssertionListener = +[](const char* text) { told.emplace_back(text); };

    std::vector<int> answers;
    std::atomic<bool> silenced { false };
    std::thread loader([&] {
        answers.push_back(Report("Loading", nullptr, false));
        AssertFailed("loaded", &silenced);
        answers.push_back(Fail("Broken", "text", true));
    });
    loader.join();
    answers.push_back(Report("Script Runtime Error", nullptr, false));
    EXPECT_EQ(answers, (std::vector<int> { IDOK, IDIGNORE, IDOK }));
    EXPECT_TRUE(silenced) << "the player's one answer";
    EXPECT_EQ(shown, (std::vector<std::string> { "Broken" }));
    EXPECT_EQ(told.size(), 1u);
    for (const char* caption : { "Loading", "Assertion Failed!", "Script Runtime Error" })
        EXPECT_NE(logText().find(std::string("\n") + caption + "\n----"), std::string::npos) << caption;

    // The main loop shows them one at a time, oldest first.
    EXPECT_TRUE(ShowQueuedReport());
    EXPECT_EQ(shown.size(), 2u);
    while (ShowQueuedReport())
        continue;
    EXPECT_EQ(shown,
        (std::vector<std::string> { "Broken", "Loading", "Assertion Failed!", "Script Runtime Error" }));
    AssertionListener = nullptr;
    MessageBoxHook = previous;
}

TEST_F(DebugTest, DeveloperModeDecidesTheChoices)
{
    MessageBoxRecorder boxes;
    AssertFailed("x", nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    vorn::gDeveloperMode = true;
    AssertFailed("x", nullptr);
    EXPECT_EQ(boxes.boxes()[0].flags, kFlagsOk);
    EXPECT_EQ(boxes.boxes()[1].flags, kFlagsChoices);
}

namespace {

// Assertion sites keep their ignore flag for the life of the process, so they run in a child.
bool MacroSitesReportOnceIgnored()
{
    MessageBoxRecorder boxes(IDIGNORE);
    for (int i = 0; i < 3; ++i)
        VORN_ASSERT_MSG(i < 0, "turn " << i);
    for (int i = 0; i < 2; ++i)
        VORN_RTNEVER();
    VORN_ASSERT(1 + 1 == 2);
    return boxes.boxes().size() == 2
        && boxes.boxes()[0].text.find("Expression: i < 0\n\nturn 0   \n\n") != std::string::npos
        && boxes.boxes()[1].text.find("Expression: RTNEVER\n\n") != std::string::npos;
}

} // namespace

TEST_F(DebugDeathTest, AssertMacrosReportTheExpressionOnceIgnored)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::exit(MacroSitesReportOnceIgnored() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(DebugTest, ReportExceptionAssertsWithItsText)
{
    MessageBoxRecorder boxes;
    ReportException(std::runtime_error("call to empty boost::function"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
        "App: test_base\nFile: ..\\..\\..\\vorn\\core\\Debug\nLine: 297\n\n"
        "call to empty boost::function   \n\n");
}

TEST_F(DebugTest, FailReturnsRetryAndIgnore)
{
    MessageBoxRecorder boxes(IDIGNORE);
    EXPECT_EQ(Fail("Broken", "text", true), IDIGNORE);
    boxes.setResult(IDRETRY);
    EXPECT_EQ(Fail("Broken", "text", true), IDRETRY);
}

TEST_F(DebugDeathTest, AbortAndTheDevelopersOkEndTheProcessWithCodeThree)
{
    for (int answer : { IDOK, IDABORT }) {
        EXPECT_EXIT(
            {
                MessageBoxRecorder boxes(answer);
                vorn::gDeveloperMode = true;
                AssertFailed("x", nullptr);
            },
            ::testing::ExitedWithCode(kExitCode), "");
    }
    EXPECT_EXIT(
        {
            MessageBoxRecorder boxes(IDOK);
            FatalError("gone");
        },
        ::testing::ExitedWithCode(kExitCode), "");
}

TEST_F(DebugDeathTest, PendingMessageReachesTheLogAtExit)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child shares this test's folder
    EXPECT_EXIT(
        {
            VORN_LOG("bye");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(TempDir::read(mDir / "test.log"), "bye\n");
}

// Content that makes the game log without end fills no disk: a run writes at most the limit, then
// one line saying so, and nothing after it.
TEST_F(DebugDeathTest, ARunWritesTheLogUpToItsLimitOnly)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child shares this test's folder
    EXPECT_EXIT(
        {
            const std::string chunk = std::string((1 << 20) - 1, 'x') + "\n";
            for (std::int64_t i = 0; i <= kLogLimit >> 20; ++i)
                WriteLog(chunk.data(), static_cast<int>(chunk.size()));
            VORN_LOG("after");
            FlushLog();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::filesystem::path log = mDir / "test.log";
    const std::string notice = "(The log is full: nothing more is written to it in this run.)\n";
    EXPECT_EQ(std::filesystem::file_size(log), static_cast<std::uintmax_t>(kLogLimit) + notice.size());
    std::ifstream input(log, std::ios::binary);
    input.seekg(-static_cast<std::streamoff>(notice.size()), std::ios::end);
    std::string tail(notice.size(), '\0');
    input.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    EXPECT_EQ(tail, notice);
}

TEST_F(DebugDeathTest, FatalErrorWithoutABoxAborts)
{
    EXPECT_EXIT(
        {
            MessageBoxRecorder boxes(0);
            FatalError("no display");
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

TEST_F(DebugTest, ThreadsLogWholeLinesAndFlushAtTheirEnd)
{
    auto writer = [](char name) {
        for (int i = 0; i < 300; ++i)
            VORN_LOG("thread " << name << " line " << i << "\n");
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();

    std::istringstream lines(logText());
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(seen.insert(line).second) << line;
    EXPECT_EQ(seen.size(), 600u);
    EXPECT_EQ(seen.count("thread a line 299"), 1u);
    EXPECT_EQ(seen.count("thread b line 0"), 1u);
}

TEST(DebugBoxText, ABoxShowsALongReportWholeAndMarksOnlyARunawayCut)
{
    std::string report;
    while (report.size() < 3000)
        report += "Łucja's save could not be read; ";
    const std::u16string whole = BoxText(report.c_str());
    EXPECT_EQ(whole.back(), u' ') << "a report of a few thousand characters is shown whole";
    EXPECT_EQ(whole.find(u'\u2026'), std::u16string::npos);

    // A character outside the basic plane (two UTF-16 units) where the cut falls.
    std::string runaway = std::string(16383, 'x') + "\xF0\x9F\x98\x80" + std::string(30000, 'x');
    const std::u16string cut = BoxText(runaway.c_str());
    ASSERT_LT(cut.size(), 30000u);
    EXPECT_EQ(cut.back(), u'\u2026');
    const char16_t beforeMark = cut[cut.size() - 2];
    EXPECT_FALSE(beforeMark >= 0xD800 && beforeMark < 0xDC00) << "no half of a surrogate pair";
}

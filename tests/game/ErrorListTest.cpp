#include "support/LogCapture.h"
#include "support/MessageBoxRecorder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include "ErrorList.h"
#include "GameApp.h"

#include "compat/win32/WinMessageBox.h"
#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/misc/AppProps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

class ErrorListTest : public testing::Test {
protected:
    nstd::string File() const { return vorn::fs::FromSystemPath((mDir / "error_list.txt").string().c_str()); }
    std::string Contents() const { return testing_support::TempDir::read(mDir / "error_list.txt"); }

    testing_support::TempDir mDir;
    testing_support::MessageBoxRecorder mBoxes { IDOK };
};

} // namespace

TEST_F(ErrorListTest, ARunWritesItsErrorsOnLinesOfTheirOwnAndTheNextRunStartsAfresh)
{
    mDir.write("error_list.txt", "from an earlier run");
    {
        ErrorList errors(File());
        errors.Report("first", "Game");
        errors.Report("second", "Game");
        errors.ShowPending();
    }
    EXPECT_EQ(Contents(), "first\nsecond");
    ASSERT_EQ(mBoxes.boxes().size(), 2u);
    EXPECT_EQ(mBoxes.boxes()[0].text, "first\n\n\n     Continue showing errors?");
    EXPECT_EQ(mBoxes.boxes()[0].caption, "Game");
    EXPECT_EQ(mBoxes.boxes()[0].flags, 0x12001u);

    ErrorList nextRun(File());
    nextRun.Report("third", "Game");
    EXPECT_EQ(Contents(), "third");
}

TEST_F(ErrorListTest, CancelStopsTheBoxesButNotTheFile)
{
    ErrorList errors(File());
    mBoxes.setResult(IDCANCEL);
    errors.Report("one", "Game");
    errors.ShowPending();
    mBoxes.setResult(IDOK);
    errors.Report("two", "Game");
    errors.ShowPending();
    EXPECT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_FALSE(errors.IsShowing());
    EXPECT_EQ(Contents(), "one\ntwo");
}

// Whatever thread reports, and wherever (inside a draw, a load, a lock), the error is written at
// once and its box waits for the main loop, which shows each under its own caption.
TEST_F(ErrorListTest, ErrorsOfEveryThreadWaitForTheMainLoop)
{
    ErrorList errors(File());
    std::thread loader([&] { errors.Report("from the loader", "Loading"); });
    loader.join();
    errors.Report("met while drawing", "Game");
    EXPECT_TRUE(mBoxes.boxes().empty());
    EXPECT_EQ(Contents(), "from the loader\nmet while drawing");
    errors.ShowPending();
    ASSERT_EQ(mBoxes.boxes().size(), 2u);
    EXPECT_EQ(mBoxes.boxes()[0].caption, "Loading");
    EXPECT_EQ(mBoxes.boxes()[1].text.substr(0, 17), "met while drawing");
    EXPECT_EQ(mBoxes.boxes()[1].caption, "Game");
    errors.ShowPending();
    EXPECT_EQ(mBoxes.boxes().size(), 2u);
}

TEST_F(ErrorListTest, WithoutAFileTheErrorsAreStillShownAndTheLogKeepsThem)
{
    testing_support::LogCapture log;
    ErrorList errors("");
    mBoxes.setResult(IDCANCEL);
    errors.Report("shown", "Game");
    errors.ShowPending();
    errors.Report("after the cancel", "Game");
    errors.ShowPending();
    EXPECT_EQ(mBoxes.boxes().size(), 1u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("shown"), std::string::npos) << text;
    EXPECT_NE(text.find("after the cancel"), std::string::npos) << "no box and no file: only the log has it";
}

// Where no box can be shown (no X display), the error goes to standard error as well as to the list,
// and the errors go on as after the player's OK.
TEST(ErrorListWithoutADisplay, TheErrorGoesToStandardErrorAndTheNextOnesToo)
{
    testing_support::TempDir dir;
    const testing_support::ScopedEnv display("DISPLAY", std::nullopt);
    const testing_support::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ErrorList errors(vorn::fs::FromSystemPath((dir / "error_list.txt").string().c_str()));
    for (const char* text : { "stone.png: the picture is damaged", "leaf.png: the picture is damaged" }) {
        errors.Report(text, "Korvane");
        testing::internal::CaptureStderr();
        errors.ShowPending();
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      std::string(": Korvane\n") + text + "\n\n\n     Continue showing errors?\n"),
            std::string::npos);
        EXPECT_TRUE(errors.IsShowing());
    }
    EXPECT_EQ(testing_support::TempDir::read(dir / "error_list.txt"),
        "stone.png: the picture is damaged\nleaf.png: the picture is damaged");
}

// The log stops at its limit, the error list does not: an assertion and a content report met once
// the log is full both reach the list, each on its line, and their boxes show at the next frame.
TEST(ErrorListRun, AssertionsAndContentReportsReachTheListWithTheLogFull)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child writes into this test's folder
    testing_support::TempDir dir;
    EXPECT_EXIT(
        {
            vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path(dir.path().c_str(), true));
            vorn::debug::CloseLog();
            vorn::debug::OpenLog("full");
            GameApp app;
            testing_support::MessageBoxRecorder boxes(IDOK);
            const std::string line = std::string((1 << 20) - 1, 'x') + "\n";
            for (std::int64_t i = 0; i <= vorn::debug::kLogLimit >> 20; ++i)
                vorn::debug::WriteLog(line.data(), static_cast<int>(line.size()));
            VORN_ASSERT_MSG(false, "an assertion past the log's end");
            Quodle::ReportContentError("a content report past the log's end");
            app.UpdateFrames(0.0f);
            vorn::debug::FlushLog();
            std::exit(boxes.boxes().size() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string list = testing_support::TempDir::read(dir / "error_list.txt");
    EXPECT_EQ(list.rfind("Assertion Failed! tests/game/ErrorListTest.cpp, line ", 0), 0u) << list;
    EXPECT_NE(list.find(": an assertion past the log's end\na content report past the log's end"),
        std::string::npos)
        << list;
    const std::string log = testing_support::TempDir::read(dir / "full.log");
    EXPECT_EQ(log.find("past the log's end"), std::string::npos);
    EXPECT_TRUE(log.ends_with("(The log is full: nothing more is written to it in this run.)\n"));
}

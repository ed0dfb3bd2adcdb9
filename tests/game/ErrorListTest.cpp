#include "support/LogCapture.h"
#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include "ErrorList.h"

#include "compat/win32/WinMessageBox.h"
#include "vorn/core/FileSystem.h"

#include <gtest/gtest.h>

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
    mBoxes.setResult(IDOK);
    errors.Report("two", "Game");
    EXPECT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_FALSE(errors.IsShowing());
    EXPECT_EQ(Contents(), "one\ntwo");
}

TEST_F(ErrorListTest, ErrorsOfOtherThreadsWaitForTheMainThread)
{
    ErrorList errors(File());
    std::thread loader([&] {
        errors.Report("from the loader", "Game");
        errors.Report("again", "Game");
    });
    loader.join();
    EXPECT_TRUE(mBoxes.boxes().empty());
    EXPECT_EQ(Contents(), "from the loader\nagain");
    errors.ShowPending("Game");
    ASSERT_EQ(mBoxes.boxes().size(), 2u);
    EXPECT_EQ(mBoxes.boxes()[1].text.substr(0, 5), "again");
    errors.ShowPending("Game");
    EXPECT_EQ(mBoxes.boxes().size(), 2u);
}

TEST_F(ErrorListTest, WithoutAFileTheErrorsAreStillShownAndTheLogKeepsThem)
{
    testing_support::LogCapture log;
    ErrorList errors("");
    mBoxes.setResult(IDCANCEL);
    errors.Report("shown", "Game");
    errors.Report("after the cancel", "Game");
    EXPECT_EQ(mBoxes.boxes().size(), 1u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("shown"), std::string::npos) << text;
    EXPECT_NE(text.find("after the cancel"), std::string::npos) << "no box and no file: only the log has it";
}

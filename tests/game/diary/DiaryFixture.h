#pragma once

// The diary's fixture data ("tests/game/fixtures/diary") mounted over the frame test's software
// device: a book, a spread background, five pages, story pages, a task page and an album page.

#include "game/FrameTest.h"
#include "game/GameData.h"

#include "Game/Diary/Page.h"

namespace diary_testing {

class DiaryFixture : public game_testing::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        vorn::vfs::DestroyMountTable();
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountDirFolder((game_testing::FixturePath("diary") / "_datadirs").string().c_str()));
    }

    static PagePtr FixturePage(const nstd::string& name)
    {
        return new Page(name, nstd::string(kDiaryFolder) + name + ".obj.xml", nullptr);
    }
};

} // namespace diary_testing

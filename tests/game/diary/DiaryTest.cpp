/*
 * Drives a whole diary through events, commands, clicks and frames and checks the pages, spreads
 * and pixels that result. Pages are gained by events, laid out on sheets when the diary opens as a
 * widget, and turned by OnCommand and the frames that Run feeds in. Counting pages from 1, spread
 * s shows page 2s + 1 on the left and 2s + 2 on the right. Pages gained while the book is open are
 * laid out at the next opening. DiaryFilesTest writes its own files; a diary reads its description
 * when made, so a new description needs a new diary.
 */
#include "game/GameData.h"
#include "game/GameEventRecorder.h"
#include "game/TestGameApp.h"
#include "game/levels/ScreenFixture.h"
#include "game/profile/ProfileTestEnv.h"
#include "render/ImageFixtures.h"

#include "Game/BoardEvents.h"
#include "Game/Diary/Diary.h"
#include "Game/Diary/PhotoAlbumPage.h"
#include "Game/NewTaskList.h"
#include "Game/PhotoSettings.h"
#include "Profile/ProfileManager.h"

#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/Generator.h"
#include "vorn/vfs/Vfs.h"

#include <png.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using ButtonRecorder = game_testing::EventRecorderOf<GameEvent_Button>;

class DiaryTest : public levels_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The mount comes before the diary is made, since the constructor reads the description
        // from the mounted files.
        MountFolder(game_testing::FixturePath("diary") / "_datadirs");
        mDiary = new Diary(&mPhotos, &mTasks);
    }
    void TearDown() override
    {
        mManager.RemoveAllWidgets(false, true);
        mDiary.reset();
        vorn::vfs::DestroyMountTable();
        ScreenTest::TearDown();
    }

    static void MountFolder(const std::filesystem::path& folder)
    {
        // Dropping the old table first leaves the new folder as the sole source, so a file absent
        // from it is not found in the folder mounted before.
        vorn::vfs::DestroyMountTable();
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountDirFolder(folder.string().c_str()));
    }

    static void Give(const char* page, const char* instead = "")
    {
        // The diary is not called directly; it hears the event. An empty instead adds the page at
        // the end, and the name of a page already held gives the new page that one's place.
        GameEvent_setDiaryState event;
        event.page_name = page;
        event.instead = instead;
        Zeth::RaiseEvent(event);
    }
    static void Animate(const char* page, const char* animation, float time)
    {
        GameEvent_setDiaryState event;
        event.page_name = page;
        event.animation = animation;
        event.animation_time = time;
        Zeth::RaiseEvent(event);
    }
    void GivePages(int count)
    {
        for (int i = 1; i <= count; ++i)
            Give(("page" + std::to_string(i)).c_str());
    }
    // Frames of 10 ms.
    void Run(float seconds)
    {
        // Adding 0.5 rounds to the nearest frame, as the cast alone could drop one: 0.15 s is
        // meant to give 15 frames even if the product falls a little short.
        for (int i = 0; i < static_cast<int>(seconds * 100.0f + 0.5f); ++i)
            mDiary->UpdateF(1.0f);
    }
    void Open()
    {
        // Adding the widget starts the opening, and one second outlasts the fixture's fade, which
        // is over within 0.6 s.
        mManager.AddWidget(mDiary.get());
        Run(1.0f);
    }
    // The pages on the two page widgets, "-" for none.
    std::string Shown()
    {
        // A widget without a page gives "-", while a page with an empty name gives nothing, which
        // tells an album page from an empty half.
        const auto name = [](const PageWidget& widget) {
            return widget.GetPage() ? std::string(widget.GetPage()->Name().c_str()) : std::string("-");
        };
        return name(mDiary->LeftPage()) + "|" + name(mDiary->RightPage());
    }
    std::vector<std::string> Obtained() const
    {
        std::vector<std::string> names;
        for (const nstd::string& name : mDiary->ObtainedPages())
            names.emplace_back(name.c_str());
        return names;
    }

    PhotoSettings mPhotos;
    NewTaskList mTasks;
    boost::intrusive_ptr<Diary> mDiary;
};

TEST_F(DiaryTest, ReadsTheBookItsPagesAndBookmarks)
{
    ASSERT_EQ(mDiary->Bookmarks().size(), 5u) << "a bookmark without a name is not made";
    const VirtualButton& diary = *mDiary->Bookmarks()[0];
    EXPECT_EQ((Quodle::TRect<int> { diary.mX, diary.mY, diary.mWidth, diary.mHeight }), (Quodle::TRect<int> { 20, 70, 40, 60 }));
    EXPECT_EQ(mDiary->PageRect(), (Quodle::TRect<int> { 112, 84, 800, 600 }));
    const PageWidget& left = mDiary->LeftPage();
    const PageWidget& right = mDiary->RightPage();
    EXPECT_EQ((Quodle::TRect<int> { left.mX, left.mY, left.mWidth, left.mHeight }), (Quodle::TRect<int> { 112, 84, 400, 600 }));
    EXPECT_EQ((Quodle::TRect<int> { right.mX, right.mY, right.mWidth, right.mHeight }), (Quodle::TRect<int> { 512, 84, 400, 600 }));

    // No page has been given, yet after this call the book opens with nine. Seven belong to the
    // diary section: page1 lies on the back of sheet 0 and the other six fill both sides of three
    // more, which makes four sheets.
    mDiary->MarkPagesDirty();
    Open();
    EXPECT_EQ(Obtained(), (std::vector<std::string> { "page1", "page2", "page3", "page4", "page5", "page6", "page7",
                              "_story.first", "_story.second" }))
        << "every page that has an object, story pages after the diary's";
    EXPECT_EQ(mDiary->Sheets().size(), 4u);
}

TEST_F(DiaryTest, NewPagesJoinInOrderOrTakeThePlaceOfAnother)
{
    ButtonRecorder buttons;
    Give("page3");
    Give("page1");
    // The list goes from page3, page1 to page5, page1, since page5 takes over the first place. The
    // name "unknown" is not held, so page2 then joins at the end.
    Give("page5", "page3");
    Give("page2", "unknown");
    EXPECT_EQ(Obtained(), (std::vector<std::string> { "page5", "page1", "page2" }));
    EXPECT_EQ(buttons.Of<GameEvent_Button>().size(), 4u);
    EXPECT_EQ(buttons.Of<GameEvent_Button>().back().state, "new_page");

    buttons.Clear();
    Give("page1");
    EXPECT_EQ(Obtained(), (std::vector<std::string> { "page5", "page1", "page2" })) << "a page is gained once";
    EXPECT_TRUE(buttons.Kinds().empty());
}

TEST_F(DiaryTest, CommandsTurnToTheirSpreads)
{
    GivePages(5);
    // Made after the pages are given, so their new_page events are not among the two counted
    // below.
    ButtonRecorder buttons;
    Open();
    ASSERT_EQ(buttons.Of<GameEvent_Button>().size(), 2u);
    EXPECT_EQ(buttons.Of<GameEvent_Button>()[0].state, "main_state");
    EXPECT_EQ(buttons.Of<GameEvent_Button>()[1].state, "fade_out");
    EXPECT_EQ(mDiary->CurrentSpread(), 2) << "the newest spread first";
    EXPECT_EQ(Shown(), "page5|-");

    struct Case {
        const char* command;
        int spread;
        const char* shown;
    };
    // The cases run in order on one book, each starting from the spread the last one left. A
    // number names a page, and page n lies on spread (n - 1) / 2 rounded down: 5 gives 2 and 3
    // gives 1. With five pages gained, 6 is out of range and leaves the book where it is, as do
    // "Next" at the end and "Prev" at the start.
    for (const Case& c : { Case { "Next", 2, "page5|-" }, Case { "Begin", 0, "page1|page2" }, Case { "Prev", 0, "page1|page2" },
             Case { "Next", 1, "page3|page4" }, Case { "5", 2, "page5|-" }, Case { "3", 1, "page3|page4" },
             Case { "6", 1, "page3|page4" }, Case { "End", 2, "page5|-" }, Case { "nonsense", 2, "page5|-" } }) {
        mDiary->OnCommand(c.command);
        Run(1.0f);
        EXPECT_EQ(mDiary->CurrentSpread(), c.spread) << c.command;
        EXPECT_EQ(Shown(), c.shown) << c.command;
    }
}

TEST_F(DiaryTest, LeavesOfOneTurnStartATenthOfASecondApart)
{
    GivePages(7);
    Open();
    ASSERT_EQ(mDiary->CurrentSpread(), 3);
    mDiary->OnCommand("Begin");
    EXPECT_TRUE(mDiary->IsTurning());
    EXPECT_EQ(Shown(), "-|-") << "the page widgets are emptied while leaves move";
    EXPECT_FALSE(mDiary->IsPointVisible(500, 300));
    // CurrentSpread is 0 as soon as the turn starts, though the leaves have yet to move, so an
    // "End" that was taken up would show here as 3.
    mDiary->OnCommand("End");
    EXPECT_EQ(mDiary->CurrentSpread(), 0) << "only Next, Prev and Close are heard while turning";
    Run(0.15f);
    const auto& sheets = mDiary->Sheets();
    // Sheet 3 starts first: 0.15 s at 0.3 s a unit takes it from -1 to -0.5. Sheet 2 has waited
    // 0.1 s and moved for 0.05 s, and sheet 1 is still within its delay of 0.2 s.
    EXPECT_NEAR(sheets[3]->Position(), -0.5f, 1e-3f);
    EXPECT_NEAR(sheets[2]->Position(), -1.0f + 0.05f / 0.3f, 1e-3f);
    EXPECT_EQ(sheets[1]->Position(), -1.0f);
    Run(1.0f);
    EXPECT_FALSE(mDiary->IsTurning());
    EXPECT_EQ(Shown(), "page1|page2");
}

TEST_F(DiaryTest, ClosingFadesOutAndLeavesTheScreen)
{
    GivePages(2);
    ButtonRecorder buttons;
    mManager.AddWidget(mDiary.get());
    // FadeState is 1 while opening, 0 when open and -1 while closing. A Close during the opening
    // is dropped rather than kept for later, as the state still reaches 0 and stays open.
    mDiary->OnCommand("Close");
    EXPECT_EQ(mDiary->FadeState(), 1) << "not while it opens";
    EXPECT_FALSE(mDiary->IsPointVisible(500, 300));
    Run(0.6f);
    EXPECT_EQ(mDiary->FadeState(), 0);
    EXPECT_TRUE(mDiary->IsPointVisible(500, 300));
    mDiary->OnCommand("Close");
    EXPECT_EQ(mDiary->FadeState(), -1);
    EXPECT_EQ(buttons.Of<GameEvent_Button>().back().state, "fade_in");
    // The widget is still there after 0.4 s and gone after 0.6 s: the end of the fade removes it,
    // and the sheets go with it.
    Run(0.4f);
    EXPECT_TRUE(mManager.HasWidget(mDiary.get()));
    Run(0.2f);
    EXPECT_FALSE(mManager.HasWidget(mDiary.get()));
    EXPECT_TRUE(mDiary->Sheets().empty());
}

TEST_F(DiaryTest, ANewPageWhileClosedOpensOnTheNewestSpread)
{
    GivePages(5);
    Open();
    mDiary->OnCommand("Begin");
    Run(1.0f);
    mManager.RemoveWidget(mDiary.get());
    mManager.AddWidget(mDiary.get());
    Run(1.0f);
    EXPECT_EQ(mDiary->CurrentSpread(), 0) << "the diary remembers where it was";
    mManager.RemoveWidget(mDiary.get());
    // The page is gained while the diary is off the screen. It is the sixth, on the right of
    // spread (6 - 1) / 2 = 2 rounded down, and its arrival overrides the remembered spread 0.
    Give("page6");
    Open();
    EXPECT_EQ(mDiary->CurrentSpread(), 2);
    EXPECT_EQ(Shown(), "page5|page6");
}

TEST_F(DiaryTest, SectionsAndTheirBookmarks)
{
    Give("page1");
    // The "_story." prefix sends this page to the story section, so the diary and the story each
    // hold a single page, on the left of their first spread.
    Give("_story.second");
    Open();
    EXPECT_EQ(Shown(), "page1|-");
    EXPECT_TRUE(mDiary->Bookmarks()[0]->mDisabled) << "the bookmark of the section shown";
    mDiary->OnCommand("Story");
    EXPECT_EQ(mDiary->CurrentSection(), Diary::kStorySection);
    EXPECT_EQ(Shown(), "_story.second|-");
    mDiary->OnCommand("Switch");
    EXPECT_EQ(mDiary->CurrentSection(), Diary::kStorySection) << "switches only between the diary and the tasks";
    mDiary->OnCommand("Diary");
    mDiary->OnCommand("Switch");
    EXPECT_EQ(mDiary->CurrentSection(), Diary::kTasksSection);
    EXPECT_TRUE(mDiary->Bookmarks()[1]->mDisabled);
    EXPECT_FALSE(mDiary->Bookmarks()[0]->mDisabled);
    ASSERT_EQ(mDiary->Sheets().size(), 1u);
    EXPECT_TRUE(mDiary->LeftPage().GetPage()) << "the task page";
    mManager.RemoveWidget(mDiary.get());
    EXPECT_EQ(mDiary->CurrentSection(), Diary::kDiarySection) << "it opens on the diary's pages again";
}

// The corners that turn the leaves are disabled where no leaf lies ready to turn their way, so
// they neither look usable nor let a click through to close the book.
TEST_F(DiaryTest, TurnCornersFollowTheLeavesThereAreToTurn)
{
    // "+" for a corner that turns, "-" for a disabled one: back, then on.
    const auto corners = [this] {
        // One sign is added for each matching bookmark, "Prev" before "Next", so a missing corner
        // would shorten the string.
        std::string shown;
        for (const char* command : { "Prev", "Next" })
            for (const auto& bookmark : mDiary->Bookmarks())
                if (bookmark->Command() == command)
                    shown += bookmark->mDisabled ? "-" : "+";
        return shown;
    };
    // Sheets are built on opening, so a newly given page can be turned to once the book has been
    // closed and opened again.
    const auto reopen = [this] {
        mManager.RemoveWidget(mDiary.get());
        Open();
    };
    Open();
    EXPECT_EQ(corners(), "--") << "no page";
    Give("page1");
    reopen();
    EXPECT_EQ(corners(), "--") << "one page";
    Give("page2");
    reopen();
    ASSERT_EQ(Shown(), "page1|page2");
    EXPECT_EQ(corners(), "--") << "two pages lie on one spread; the second leaf has nothing to show on its back";
    // The point lies outside the page rectangle, left of x 112 and below y 684, where a click that
    // went through would close the book.
    mManager.MouseDown(100, 700, 1);
    mManager.MouseUp(100, 700, 1);
    EXPECT_EQ(mDiary->FadeState(), 0) << "a click on a disabled corner does not close the book";

    Give("page3");
    reopen();
    EXPECT_EQ(Shown(), "page3|-");
    EXPECT_EQ(corners(), "+-") << "the newest of two spreads";
    mDiary->OnCommand("Prev");
    Run(1.0f);
    EXPECT_EQ(corners(), "-+") << "the first of two spreads";
    mDiary->OnCommand("Tasks");
    EXPECT_EQ(corners(), "--") << "the task page";
    mDiary->OnCommand("Diary");
    EXPECT_EQ(corners(), "-+");

    Give("page4");
    EXPECT_EQ(corners(), "--") << "the open book turns again once it opens on the new page";
    reopen();
    EXPECT_EQ(Shown(), "page3|page4");
    EXPECT_EQ(corners(), "+-");
}

TEST_F(DiaryTest, AnAnimationEventSetsThePagesAnimationState)
{
    Give("page1");
    Animate("page1", "ink", 2.5f);
    Open();
    const Page& page = *mDiary->LeftPage().GetPage();
    ASSERT_EQ(page.AnimStates().size(), 1u);
    EXPECT_EQ(page.AnimStates()[0].name, "ink");
    EXPECT_EQ(page.AnimStates()[0].time, 2.5f);
}

// A picture named with a "j" is still a picture; a hot spot's object is known by its object file.
TEST_F(DiaryTest, HotSpotsShowBigPicturesAndObjectsUntilTheNextClick)
{
    GivePages(2);
    Open();
    ASSERT_EQ(Shown(), "page1|page2");
    PageWidget& left = mDiary->LeftPage();
    // Points are relative to the page widget, not to the screen, where the left page begins at
    // (112, 84).
    left.MouseDown(60, 90, 0, 1);
    EXPECT_TRUE(mDiary->HasBigImage()) << "the jug's picture";
    EXPECT_TRUE(mDiary->IsPointVisible(500, 300));
    mDiary->HideBigImage();
    EXPECT_FALSE(mDiary->HasBigImage());

    left.MouseDown(70, 210, 0, 1);
    EXPECT_TRUE(mDiary->HasBigImage()) << "the letter object";
    mDiary->HideBigImage();
    left.MouseDown(70, 400, 0, 1);
    EXPECT_FALSE(mDiary->HasBigImage()) << "no hot spot there";
}

// The pages gained and how their animations stand go into the profile, a list for each mode.
TEST_F(DiaryTest, SavedPagesComeBackWithTheirAnimations)
{
    profile_samples::ProfileTestEnv env;
    ProfileManager& profiles = *ProfileManager::Create("Profiles.xml");
    ASSERT_TRUE(profiles.CreateProfile("Ada", true));
    GameState& state = profiles.EditCurrentProfile().mGameState;
    // The mode picks the list: in normal play SaveState fills DiaryPages and leaves DiaryPages_CE
    // empty.
    state.Mode = GameState::kNormalPlay;
    Give("page2");
    Give("page1");
    Animate("page1", "ink", 1.5f);
    mDiary->SaveState();
    ASSERT_EQ(state.DiaryPages.size(), 2u);
    EXPECT_EQ(state.DiaryPages[1].Id, "page1");
    ASSERT_EQ(state.DiaryPages[1].Animas.size(), 1u);
    EXPECT_EQ(state.DiaryPages[1].Animas[0].Id, "ink");
    EXPECT_TRUE(state.DiaryPages_CE.empty());

    // The new diary takes the pages from the profile in its constructor, in the order they were
    // gained, so page2 comes first and page1 lands on the right.
    mDiary = new Diary(&mPhotos, &mTasks);
    EXPECT_EQ(Obtained(), (std::vector<std::string> { "page2", "page1" }));
    Open();
    EXPECT_EQ(Shown(), "page2|page1");
    ASSERT_EQ(mDiary->RightPage().GetPage()->AnimStates().size(), 1u);
    EXPECT_EQ(mDiary->RightPage().GetPage()->AnimStates()[0].time, 1.5f);

    state.Mode = GameState::kExtraPlay;
    // The old diary is on the screen, so it is taken off the manager before it is replaced. The
    // new one reads the list of the mode set above, to which nothing has been saved.
    mManager.RemoveWidget(mDiary.get());
    mDiary = new Diary(&mPhotos, &mTasks);
    EXPECT_TRUE(Obtained().empty()) << "the bonus chapter keeps a diary of its own";
    ProfileManager::Destroy();
}

class DiaryFilesTest : public DiaryTest {
protected:
    static std::string Png(int width, int height, std::uint8_t grey)
    {
        render_test::PngSpec png;
        png.width = width;
        png.height = height;
        png.colourType = PNG_COLOR_TYPE_GRAY;
        // A grey image takes one byte a pixel here, so width * height bytes make up the rows.
        png.rows.assign(static_cast<std::size_t>(width * height), grey);
        return render_test::EncodePng(png);
    }

    testing_support::TempDir mUser;
};

// Whether the frame of that name still holds its picture on an album page.
bool HasFrame(const Page& page, const char* frame)
{
    const std::string path = std::string("frames/") + frame;
    const char* rest = path.c_str();
    // A null node or one of another type makes the cast give null, and the frame then counts as
    // holding no picture.
    const auto* group = dynamic_cast<const Zeth::SGxVecGroup*>(Zeth::FindNodeByPath(*page.Object(), rest));
    return group && !group->Children().empty();
}

// The album takes photos until the first number without a thumbnail, two to a page, and a page
// holds no empty frame. The player's folder may hold a "j" in its name: a photo is a picture all
// the same.
TEST_F(DiaryFilesTest, TheAlbumIsBuiltFromThePhotoFiles)
{
    mPhotos.photoFolder = vorn::Path((mUser.path() / "projects").string().c_str(), true);
    mPhotos.thumbFolder = mPhotos.photoFolder / "thumbs";
    // The gap at 4 ends the album after three photos: two go on the first page and one on the
    // second, which are the back of sheet 0 and the front of sheet 1.
    for (int n : { 1, 2, 3, 5 }) {
        mUser.write("projects/photo_" + std::to_string(n) + ".png", Png(32, 24, 200));
        mUser.write("projects/thumbs/photo_" + std::to_string(n) + ".png", Png(16, 12, 100));
    }
    Open();
    mDiary->OnCommand("PhotoAlbum");
    ASSERT_EQ(mDiary->Sheets().size(), 2u);
    const auto* first = dynamic_cast<const PhotoAlbumPage*>(mDiary->LeftPage().GetPage().get());
    const auto* second = dynamic_cast<const PhotoAlbumPage*>(mDiary->RightPage().GetPage().get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Photos().size(), 2u);
    ASSERT_EQ(second->Photos().size(), 1u) << "photo 4 is missing, so photo 5 is not shown";
    // An 80 by 60 frame centred 100 left and 50 above the page's centre starts at -100 - 40 = -140
    // and -50 - 30 = -80.
    EXPECT_EQ(second->Photos()[0].rect, (Quodle::TRect<int> { -140, -80, 80, 60 }));
    EXPECT_TRUE(HasFrame(*first, "photo_A"));
    EXPECT_TRUE(HasFrame(*first, "photo_B"));
    EXPECT_TRUE(HasFrame(*second, "photo_A"));
    EXPECT_FALSE(HasFrame(*second, "photo_B")) << "the frame beside the last photo stays empty";

    // The first frame lies 100 left and 50 above the page's centre (200, 300).
    mDiary->LeftPage().MouseDown(120 - 10, 250, 0, 1);
    EXPECT_TRUE(mDiary->HasBigImage());
    mDiary->HideBigImage();
    mDiary->LeftPage().MouseDown(300, 500, 0, 1);
    EXPECT_FALSE(mDiary->HasBigImage()) << "outside every photo";
}

TEST_F(DiaryFilesTest, AMissingOrBrokenDescriptionGivesAnEmptyDiary)
{
    mUser.write("strings/none.txt", "");
    MountFolder(mUser.path());
    mDiary = new Diary(&mPhotos, &mTasks);
    EXPECT_TRUE(mDiary->Bookmarks().empty());

    // Made after the first diary, so the count below covers just the broken description.
    game_testing::TestGameApp app;
    mUser.write("locations/!Diary/Diary.xml", "<Diary fade_time=\"0\"><Pages>");
    MountFolder(mUser.path());
    mDiary = new Diary(&mPhotos, &mTasks);
    ASSERT_EQ(app.errors.size(), 1u) << "a file that does not parse is reported";
    EXPECT_NE(app.errors[0].find("Diary.xml"), std::string::npos);
    GivePages(3);
    Open();
    EXPECT_TRUE(mDiary->Sheets().empty()) << "no page is described";
    EXPECT_EQ(Shown(), "-|-");
}

// A spread whose right half has no page of its own shows the section's empty page there, which
// tells what will appear; the album has its page before the first photograph.
TEST_F(DiaryFilesTest, EmptyPagesCompleteTheLastSpread)
{
    mUser.write("locations/!Diary/Diary.xml", R"(<Diary fade_time="0">
        <Pages rect="512 384 800 600" double_page_obj_center="spread.obj" double_page_obj_first_and_last="spread.obj"
               empty_page="more_pages.obj">
          <Page name="page1" obj_path="page.obj"/>
          <Page name="page2" obj_path="page.obj"/>
        </Pages>
        <StoryPages><Page name="first" obj_path="page.obj"/></StoryPages>
        <PhotoPage empty_page="more_photos.obj"><Thumb center="0 0" width_height="80 60"/></PhotoPage>
      </Diary>)");
    MountFolder(mUser.path());
    mDiary = new Diary(&mPhotos, &mTasks);
    Open();
    EXPECT_TRUE(mDiary->Sheets().empty()) << "without a page the diary shows none";
    mManager.RemoveWidget(mDiary.get());
    Give("page1");
    Give("_story.first");
    Open();
    EXPECT_EQ(Shown(), "page1|more_pages.obj");
    mDiary->OnCommand("Story");
    EXPECT_EQ(Shown(), "_story.first|-") << "the story pages name no empty page";
    mDiary->OnCommand("PhotoAlbum");
    const auto* album = dynamic_cast<const PhotoAlbumPage*>(mDiary->LeftPage().GetPage().get());
    ASSERT_NE(album, nullptr) << "the album's page before its first photograph";
    EXPECT_TRUE(album->Photos().empty());
    // The left name is empty because the album page has none, which differs from the "-" of a
    // widget without a page. The empty page on the right goes by its object's name.
    EXPECT_EQ(Shown(), "|more_photos.obj");
    mManager.RemoveWidget(mDiary.get());
    Give("page2");
    Open();
    EXPECT_EQ(Shown(), "page1|page2") << "a full spread needs no empty page";
}

// A corner's look follows what it can turn: its "Activate" and "Deactivate" entries light and fade
// the book's label for it.
TEST_F(DiaryFilesTest, TurnCornersLightAndFadeTheirLabels)
{
    // Both entries drive the same animation, which takes the label from visible at 0 to hidden at
    // 0.1. Activate plays it backwards to light the label, and Deactivate plays it forwards to
    // fade it.
    mUser.write("locations/!Diary/Diary.xml", R"(<Diary fade_time="0" obj_path="book.obj">
        <Pages rect="512 384 800 600">
          <Page name="page1" obj_path="page.obj"/><Page name="page2" obj_path="page.obj"/><Page name="page3" obj_path="page.obj"/>
        </Pages>
        <BookMark name="Next" command="Next" rect="900 720 40 40">
          <Activate><Animation id="next_corner" state="play" play_rate="-1"/></Activate>
          <Deactivate><Animation id="next_corner" state="play" play_rate="1"/></Deactivate>
        </BookMark>
      </Diary>)");
    // The group's name matches the id in the entries, and its anima attribute names corner.xml,
    // whose slot path leads to the node Label inside the group.
    mUser.write("locations/!Diary/book.obj.xml", R"(<Object><SceneGraph><Resources/><Group>
        <Group name="next_corner" anima="corner">
          <Node name="Label" vis="1"><Primitive rect="900 720 20 20" color="255 0 0 255"/></Node>
        </Group></Group></SceneGraph></Object>)");
    mUser.write("locations/!Diary/corner.xml", R"(<Anima.Container><Anima.Container>
        <Anima.Control><Clamp>Const , Const</Clamp><Range>0 , 0.1</Range></Anima.Control>
        <Animas><Anima slot="./Label/Visibility"><TypeId>Float.KeyFramed</TypeId><Clamp>Const , Const</Clamp>
          <Range>0 , 0.1</Range><KeyFrames><Keys>( 0 , 1 ) , ( 0.1 , 0 )</Keys></KeyFrames></Anima></Animas>
      </Anima.Container></Anima.Container>)");
    MountFolder(mUser.path());
    mDiary = new Diary(&mPhotos, &mTasks);
    GivePages(3);
    // Frames drawn over a second, so that the label's animation runs its course.
    const auto label = [this] {
        // Each round moves the diary by 0.1 s, so ten also outlast the 0.6 s turn of a leaf. The
        // sleep lets real time pass before the clock is updated. The pixel read at the end is the
        // label's centre.
        for (int frame = 0; frame < 10; ++frame) {
            Run(0.1f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Zeth::UpdateAnimaClock();
            DrawFrame(0xFF000000u);
        }
        return DrawFrame(0xFF000000u).At(900, 720);
    };
    mManager.AddWidget(mDiary.get());
    ASSERT_EQ(mDiary->CurrentSpread(), 1);
    mDiary->OnCommand("Prev");
    EXPECT_EQ(label(), 0xFFFF0000u) << "on the first spread the label is lit";
    mDiary->OnCommand("Next");
    EXPECT_EQ(label(), 0xFF000000u) << "on the last it fades";
}

// A fade time below 0 opens the book at once, full size at the centre.
TEST_F(DiaryFilesTest, WithoutAFadeTheBookOpensAtOnce)
{
    mUser.write("locations/!Diary/Diary.xml", R"(<Diary fade_time="-1" diary_open_start_pos="0 0" obj_path="book.obj"/>)");
    mUser.write("locations/!Diary/book.obj.xml",
        R"(<Object><SceneGraph><Resources/><Primitive rect="512 384 800 600" color="255 0 0 255"/></SceneGraph></Object>)");
    MountFolder(mUser.path());
    mDiary = new Diary(&mPhotos, &mTasks);
    mManager.AddWidget(mDiary.get());
    EXPECT_TRUE(mDiary->IsFadeComplete());
    const testing_support::Picture frame = DrawFrame(0xFF000000u);
    // The rectangle is given by its centre: 512 - 400 = 112 and 384 - 300 = 84 are its left and
    // top edges, so (120, 90) is inside and (100, 90) outside.
    EXPECT_EQ(frame.At(120, 90), 0xFFFF0000u);
    EXPECT_EQ(frame.At(100, 90), 0xFF000000u);
}

} // namespace

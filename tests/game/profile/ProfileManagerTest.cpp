#include "ProfileTestEnv.h"
#include "SampleProfile.h"

#include "Profile/ProfileDocument.h"
#include "Profile/ProfileManager.h"
#include "support/LogCapture.h"
#include "support/TestClock.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Format.h"
#include "vorn/misc/AppProps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace profile_samples;
namespace fs = std::filesystem;

namespace {

class ProfileManagerTest : public ::testing::Test {
protected:
    ProfileManager& Start() { return *ProfileManager::Create("Profiles.xml"); }

    // Creates the named profiles, each saved the way the profile screen saves them.
    ProfileManager& StartWith(std::initializer_list<const char*> names)
    {
        ProfileManager& manager = Start();
        for (const char* name : names) {
            EXPECT_TRUE(manager.CreateProfile(name, true)) << name;
            EXPECT_TRUE(manager.SaveAll(true));
        }
        return manager;
    }

    std::vector<std::string> Names(const ProfileManager& manager) const
    {
        std::vector<std::string> names;
        for (const UserProfile& profile : manager.GetProfiles())
            names.push_back(profile.Name.c_str());
        return names;
    }

    std::string Slot(ProfileManager& manager, const char* name) const
    {
        std::string folder = manager.GetSlotFolder(name).c_str();
        return folder.substr(folder.find_last_of('\\') + 1);
    }

    void Corrupt(const std::string& file, const std::string& from, const std::string& to)
    {
        std::string text = testing_support::TempDir::read(mEnv.Path(file));
        std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << file;
        text.replace(at, from.size(), to);
        std::ofstream(mEnv.Path(file), std::ios::binary | std::ios::trunc) << text;
    }

    ProfileTestEnv mEnv;
};

} // namespace

TEST_F(ProfileManagerTest, CreateSelectAndDeleteKeepSlotsAndTheCurrentProfile)
{
    ProfileManager& manager = StartWith({ "ANNA", "BOB", "CLARA" });
    EXPECT_EQ(Slot(manager, "BOB"), "1");
    EXPECT_EQ(manager.GetCurrentProfileName(), "CLARA");

    manager.DeleteProfile("BOB");
    EXPECT_TRUE(manager.SaveAll(true));
    EXPECT_FALSE(fs::exists(mEnv.Path("1")));
    // The current profile was at index 2 of 3: it is now at index 1.
    EXPECT_EQ(manager.GetCurrentIndex(), 1);
    EXPECT_EQ(manager.GetCurrentProfileName(), "CLARA");
    // With slots 0 and 2 in use, a new profile takes slot 1.
    ASSERT_TRUE(manager.CreateProfile("DORA", true));
    EXPECT_TRUE(manager.SaveAll(true));
    EXPECT_EQ(Slot(manager, "DORA"), "1");

    ProfileManager& again = Start();
    EXPECT_EQ(Names(again), (std::vector<std::string> { "ANNA", "CLARA", "DORA" }));
    EXPECT_EQ(again.GetCurrentProfileName(), "DORA");
    // Deleting the current profile at index 2 of 3 selects index 1.
    again.DeleteProfile("DORA");
    EXPECT_EQ(again.GetCurrentIndex(), 1);
    EXPECT_TRUE(mEnv.Messages().empty());
}

TEST_F(ProfileManagerTest, DeletingTheLastProfileLeavesNoListAndNoComplaint)
{
    ProfileManager& manager = StartWith({ "ANNA" });
    manager.DeleteProfile("ANNA");
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
    EXPECT_EQ(manager.GetCurrentProfileName(), ProfileManager::kBuiltInName);
    EXPECT_TRUE(manager.SaveAll(true));
    EXPECT_FALSE(fs::exists(mEnv.Path("Profiles.xml")));
    EXPECT_FALSE(fs::exists(mEnv.Path("0")));

    ProfileManager& again = Start();
    EXPECT_TRUE(again.GetProfiles().empty());
    EXPECT_TRUE(mEnv.Messages().empty());
}

TEST_F(ProfileManagerTest, RefusesReservedEmptyTakenNamesAndAnEleventhProfile)
{
    ProfileManager& manager = Start();
    for (const char* name : { "\\KORVANE", "", "   " })
        EXPECT_FALSE(manager.CreateProfile(name, true)) << name;
    for (int i = 0; i < ProfileList::kSlots; ++i)
        ASSERT_TRUE(manager.CreateProfile(vorn::Format("P%d", i), true));
    EXPECT_FALSE(manager.CreateProfile("P3", true));
    EXPECT_FALSE(manager.CreateProfile("ELEVEN", true));
    EXPECT_TRUE(manager.SaveAll(true));
    EXPECT_EQ(manager.GetProfiles().size(), 10u);
    for (int slot = 0; slot < ProfileList::kSlots; ++slot)
        EXPECT_TRUE(fs::exists(mEnv.Path(std::to_string(slot))));
}

// A profile whose file and backup both fail their checks is moved aside with its folder (photos
// and all), named to the player, and dropped from the list.
TEST_F(ProfileManagerTest, TamperedProfilesAreMovedAsideAndNamed)
{
    StartWith({ "ANNA", "BOB", "CLARA" });
    for (const char* file : { "0/Profile.xml", "1/Profile.xml" })
        Corrupt(file, "<MusicVolume>50", "<MusicVolume>51");
    fs::remove(mEnv.Path("0/Profile.xml.bak"));
    fs::remove(mEnv.Path("1/Profile.xml.bak"));
    std::ofstream(mEnv.Path("0/photo_1.png")) << "photo";

    ProfileManager& manager = Start();
    EXPECT_EQ(Names(manager), (std::vector<std::string> { "CLARA" }));
    EXPECT_EQ(mEnv.Messages(),
        (std::vector<std::string> { "The profile(s) 'ANNA', 'BOB' are corrupted, and must be "
                                    "deleted.\nPlease create a new profile." }));
    EXPECT_TRUE(fs::exists(mEnv.Path("0.corrupt/photo_1.png")));
    EXPECT_TRUE(fs::exists(mEnv.Path("1.corrupt/Profile.xml")));

    // The list was rewritten without them; the next start is quiet.
    Start();
    EXPECT_EQ(mEnv.Messages().size(), 1u);
}

// A player's file that is refused gives way to its backup, which may be far older: the player is
// told once, naming the player, and the refused file is kept aside. The backup takes the file's
// place, so that the next start is quiet and the next save keeps it as the backup.
TEST_F(ProfileManagerTest, ARefusedSaveIsToldOnceAndKeptAsideAndItsBackupTakesItsPlace)
{
    struct Case {
        const char* name;
        const char* from; // null: the file is cut off
        const char* to;
    };
    const Case cases[] = {
        { "edited by hand", "<InGameTime>200", "<InGameTime>201" },
        { "a value out of range", "<MusicVolume>50", "<MusicVolume>70000" },
        { "a value of the wrong type", "<MusicVolume>50", "<MusicVolume>loud" },
        { "not XML", "<Profile>", "<Profile" },
        { "cut off", nullptr, nullptr },
    };
    // Play time counts no seconds of the test's own.
    testing_support::TestClock clock(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(mEnv.mDir.path()))
            fs::remove_all(entry.path());
        mEnv.mBoxes.clear();
        ProfileManager& manager = StartWith({ "ANNA", "BOB" });
        manager.SelectProfile(0);
        manager.EditCurrentProfile().InGameTime = 100;
        ASSERT_TRUE(manager.SaveIfChanged());
        manager.EditCurrentProfile().InGameTime = 200;
        ASSERT_TRUE(manager.SaveIfChanged());
        manager.SelectProfile(1);
        ASSERT_TRUE(manager.SaveAll(true));
        if (c.from)
            Corrupt("0/Profile.xml", c.from, c.to);
        else
            fs::resize_file(mEnv.Path("0/Profile.xml"), 60);
        const std::string refused = testing_support::TempDir::read(mEnv.Path("0/Profile.xml"));

        ProfileManager& again = Start();
        ASSERT_EQ(Names(again), (std::vector<std::string> { "ANNA", "BOB" }));
        EXPECT_EQ(again.GetProfiles()[0].InGameTime, 100u);
        EXPECT_EQ(again.GetCurrentProfileName(), "BOB");
        EXPECT_EQ(mEnv.Messages(),
            (std::vector<std::string> {
                "The last save of the player 'ANNA' could not be read; the game goes on "
                "from the save before it. The file that could not be read is kept as \""
                + mEnv.Path("0/Profile.xml.corrupt") + "\"." }));
        EXPECT_EQ(testing_support::TempDir::read(mEnv.Path("0/Profile.xml.corrupt")), refused);
        EXPECT_EQ(testing_support::TempDir::read(mEnv.Path("0/Profile.xml")),
            testing_support::TempDir::read(mEnv.Path("0/Profile.xml.bak")));

        // Quiet from then on; the player's next save keeps the good one as the backup.
        ProfileManager& third = Start();
        EXPECT_EQ(mEnv.Messages().size(), 1u);
        third.SelectProfile(0);
        third.EditCurrentProfile().InGameTime = 300;
        ASSERT_TRUE(third.SaveIfChanged());
        UserProfile backup;
        ASSERT_TRUE(LoadProfileDocument(
            testing_support::TempDir::read(mEnv.Path("0/Profile.xml.bak")), backup, kSalt));
        EXPECT_EQ(backup.InGameTime, 100u);
        EXPECT_EQ(Start().GetProfiles()[0].InGameTime, 300u);
        EXPECT_EQ(mEnv.Messages().size(), 1u);
    }
}

// Two players whose saves are refused are told in one box, a line each.
TEST_F(ProfileManagerTest, RefusedSavesOfTwoPlayersAreToldInOneBox)
{
    testing_support::TestClock clock(1000);
    ProfileManager& manager = StartWith({ "ANNA", "BOB" });
    for (int index : { 0, 1 }) {
        manager.SelectProfile(index);
        manager.EditCurrentProfile().InGameTime = 5;
        ASSERT_TRUE(manager.SaveIfChanged());
    }
    for (const char* file : { "0/Profile.xml", "1/Profile.xml" })
        Corrupt(file, "<InGameTime>5", "<InGameTime>6");
    EXPECT_EQ(Names(Start()), (std::vector<std::string> { "ANNA", "BOB" }));
    const std::vector<std::string> boxes = mEnv.Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("'ANNA'"), std::string::npos);
    EXPECT_NE(boxes[0].find("\nThe last save of the player 'BOB'"), std::string::npos);
    EXPECT_TRUE(fs::exists(mEnv.Path("1/Profile.xml.corrupt")));
}

// A lost or broken list is rebuilt from the slot folders, and the log says so; nothing is deleted.
TEST_F(ProfileManagerTest, ListIsRebuiltFromTheSlotFolders)
{
    testing_support::LogCapture log;
    vorn::AppInfo::Instance()->SetUserDataFolder(vorn::Path(mEnv.mDir.path().c_str(), true));
    StartWith({ "ANNA", "BOB" });
    std::ofstream(mEnv.Path("Profiles.xml"), std::ios::trunc) << "<Profiles>broken";
    fs::remove(mEnv.Path("Profiles.xml.bak"));
    ProfileManager& manager = Start();
    EXPECT_EQ(Names(manager), (std::vector<std::string> { "ANNA", "BOB" }));
    EXPECT_TRUE(fs::exists(mEnv.Path("Profiles.xml.corrupt")));
    EXPECT_TRUE(mEnv.Messages().empty());
    EXPECT_NE(log.Text().find("the player list is rebuilt from the player folders"), std::string::npos);

    fs::remove(mEnv.Path("Profiles.xml"));
    fs::remove(mEnv.Path("Profiles.xml.bak"));
    EXPECT_EQ(Names(Start()), (std::vector<std::string> { "ANNA", "BOB" }));
    EXPECT_TRUE(fs::exists(mEnv.Path("Profiles.xml")));
    EXPECT_NE(log.Text().find("the player list is missing; it is rebuilt from the player folders"),
        std::string::npos);
}

TEST_F(ProfileManagerTest, AListThatNothingCanRestoreIsReportedWithTheTitle)
{
    StartWith({ "ANNA" });
    fs::remove_all(mEnv.Path("0"));
    std::ofstream(mEnv.Path("Profiles.xml"), std::ios::trunc) << "short";
    fs::remove(mEnv.Path("Profiles.xml.bak"));
    EXPECT_TRUE(Start().GetProfiles().empty());
    EXPECT_EQ(mEnv.Messages(),
        (std::vector<std::string> { "Korvane: The Main profile is corrupted, and must be deleted." }));
}

// A file the system will not hand over is not a bad file: it is kept, and so are its slot and name.
TEST_F(ProfileManagerTest, AnUnreadableProfileIsKeptAsItIs)
{
    StartWith({ "ANNA", "BOB" });
    fs::remove(mEnv.Path("1/Profile.xml"));
    fs::remove(mEnv.Path("1/Profile.xml.bak"));
    fs::create_directory(mEnv.Path("1/Profile.xml"));

    ProfileManager& manager = Start();
    EXPECT_EQ(Names(manager), (std::vector<std::string> { "ANNA" }));
    EXPECT_TRUE(mEnv.Messages().empty());
    EXPECT_FALSE(manager.CreateProfile("BOB", true));
    ASSERT_TRUE(manager.CreateProfile("CLARA", true));
    ASSERT_TRUE(manager.SaveAll(true));
    EXPECT_EQ(Slot(manager, "CLARA"), "2");
    EXPECT_TRUE(fs::is_directory(mEnv.Path("1/Profile.xml")));
    EXPECT_NE(
        testing_support::TempDir::read(mEnv.Path("Profiles.xml")).find("Name=\"BOB\""), std::string::npos);
}

// A slot folder that the list does not name and whose player cannot join the list is kept aside,
// as a damaged listed one is: nothing of it is lost, nobody is blamed, and its slot is free again.
TEST_F(ProfileManagerTest, AFolderThatCannotJoinTheListIsKeptAside)
{
    struct Case {
        const char* name;
        std::function<void()> make; // folder 2
    };
    const Case cases[] = {
        { "its player's name is taken",
            [this] { fs::copy(mEnv.Path("0"), mEnv.Path("2"), fs::copy_options::recursive); } },
        { "its file is damaged",
            [this] {
                fs::copy(mEnv.Path("0"), mEnv.Path("2"), fs::copy_options::recursive);
                fs::remove(mEnv.Path("2/Profile.xml.bak"));
                Corrupt("2/Profile.xml", "<Profile>", "<Profile");
            } },
        { "its file is of another version",
            [this] {
                fs::copy(mEnv.Path("0"), mEnv.Path("2"), fs::copy_options::recursive);
                fs::remove(mEnv.Path("2/Profile.xml.bak"));
                Corrupt("2/Profile.xml", "<Version>53", "<Version>60");
            } },
        { "it holds no player's file", [this] { std::ofstream(mEnv.Path("2/photo_1.png")) << "photo"; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(mEnv.mDir.path()))
            fs::remove_all(entry.path());
        StartWith({ "ANNA", "BOB" });
        fs::create_directory(mEnv.Path("2"));
        c.make();
        std::vector<std::string> held;
        for (const auto& entry : fs::directory_iterator(mEnv.Path("2")))
            held.push_back(entry.path().filename().string());
        std::sort(held.begin(), held.end());

        ProfileManager& manager = Start();
        EXPECT_EQ(Names(manager), (std::vector<std::string> { "ANNA", "BOB" }));
        EXPECT_FALSE(fs::exists(mEnv.Path("2")));
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(mEnv.Path("2.corrupt")))
            kept.push_back(entry.path().filename().string());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, held);
        ASSERT_TRUE(manager.CreateProfile("CLARA", true));
        ASSERT_TRUE(manager.SaveAll(true));
        EXPECT_EQ(Slot(manager, "CLARA"), "2");
        EXPECT_TRUE(mEnv.Messages().empty());
    }
}

// What a save cut short leaves beside the list and the players' files goes at the next start.
TEST_F(ProfileManagerTest, WhatASaveCutShortLeftIsClearedAtTheNextStart)
{
    StartWith({ "ANNA" });
    const char* const left[]
        = { "Profiles.xml.tmp", "Profiles.xml.bak.new", "0/Profile.xml.tmp", "0/Profile.xml.bak.new" };
    for (const char* file : left)
        std::ofstream(mEnv.Path(file)) << "<Profiles>cut short";
    EXPECT_EQ(Names(Start()), (std::vector<std::string> { "ANNA" }));
    for (const char* file : left)
        EXPECT_FALSE(fs::exists(mEnv.Path(file))) << file;
    EXPECT_TRUE(mEnv.Messages().empty());
}

// A save that fails says why, once, with the folder as the system writes it: a folder the game may
// not write in is read-only, a file-size limit is told as a full disk (its signal ignored, as the
// game does, so that the write fails instead of ending the game), anything else with the system's
// reason. Each save runs in a child, which prints the box.
TEST_F(ProfileManagerTest, AFailedSaveSaysWhy)
{
    struct Case {
        const char* name;
        std::function<void()> prepare; // in the test
        void (*inChild)();
        const char* box; // a pattern of the box's text
    };
    const fs::path user = mEnv.mDir.path();
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
        | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    const Case cases[] = {
        { "read-only folder",
            [&] {
                fs::permissions(user, readOnly);
                fs::permissions(user / "0", readOnly);
            },
            [] {
                // The superuser writes anywhere: the save runs as nobody.
                if (geteuid() == 0
                    && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0
                        || setresuid(65534, 65534, 65534) != 0))
                    _exit(2);
            },
            "Your progress could not be saved: the game's folder \"/[^\\]*/0\" is read-only\\. Please allow "
            "the game to write there\\." },
        { "file-size limit", [] {},
            [] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit { 100, 100 };
                setrlimit(RLIMIT_FSIZE, &limit);
            },
            "Your progress could not be saved\\. Please check that there is free space for the game's "
            "files\\." },
        { "a file in the folder's place",
            [&] {
                fs::remove_all(user / "0");
                std::ofstream(user / "0") << "a file where the folder should be";
            },
            [] {}, "Your progress could not be saved into \"/[^\\]*/0\": File exists\\." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(user, fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(user)) {
            fs::permissions(entry.path(), fs::perms::owner_all);
            fs::remove_all(entry.path());
        }
        ProfileManager& manager = StartWith({ "ANNA" });
        ASSERT_TRUE(manager.SaveIfChanged());
        c.prepare();
        EXPECT_EXIT(
            {
                c.inChild();
                manager.EditCurrentProfile().mGameState.StandartScene = 3;
                const bool saved = manager.SaveIfChanged() || manager.SaveIfChanged();
                for (const std::string& box : mEnv.Messages())
                    std::fprintf(stderr, "%s\n", box.c_str());
                _exit(!saved && mEnv.Messages().size() == 1 ? 0 : 1);
            },
            testing::ExitedWithCode(0), c.box);
    }
    fs::permissions(user, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(user))
        fs::permissions(entry.path(), fs::perms::owner_all);
}

// A list of another version is forgotten, but its folders are never taken over.
TEST_F(ProfileManagerTest, AnotherVersionsFilesAreNotOverwritten)
{
    StartWith({ "ANNA" });
    Corrupt("Profiles.xml", "<Version>53", "<Version>60");
    ProfileManager& manager = Start();
    EXPECT_TRUE(manager.GetProfiles().empty());
    EXPECT_TRUE(mEnv.Messages().empty());
    ASSERT_TRUE(manager.CreateProfile("BOB", true));
    ASSERT_TRUE(manager.SaveAll(true));
    EXPECT_EQ(Slot(manager, "BOB"), "1");
    EXPECT_NE(testing_support::TempDir::read(mEnv.Path("0/Profile.xml")).find("ANNA"), std::string::npos);
}

TEST_F(ProfileManagerTest, SettingsMarkTheProfileOnlyWhenTheyChange)
{
    ProfileManager& manager = StartWith({ "ANNA" });
    ASSERT_TRUE(manager.SaveIfChanged());
    fs::remove(mEnv.Path("0/Profile.xml"));
    manager.SetSoundVolume(manager.GetSoundVolume());
    manager.SetFullScreen(manager.GetFullScreen());
    EXPECT_FALSE(manager.GetCurrentProfile().Changed);
    EXPECT_TRUE(manager.SaveIfChanged());
    EXPECT_FALSE(fs::exists(mEnv.Path("0/Profile.xml")));

    manager.SetMusicVolume(0.257f);
    EXPECT_EQ(manager.GetCurrentProfile().MusicVolume, 25);
    EXPECT_TRUE(manager.GetCurrentProfile().Changed);
}

TEST_F(ProfileManagerTest, NothingIsSavedWhileSavingIsOffAndTheMarkStays)
{
    ProfileManager& manager = StartWith({ "ANNA" });
    manager.SetSaveEnabled(false);
    manager.EditCurrentProfile().InGameTime = 50;
    EXPECT_FALSE(manager.SaveIfChanged());
    EXPECT_TRUE(manager.GetCurrentProfile().Changed);
    manager.SetSaveEnabled(true);
    EXPECT_TRUE(manager.SaveIfChanged());
    EXPECT_FALSE(manager.GetCurrentProfile().Changed);
    EXPECT_EQ(Start().GetCurrentProfile().InGameTime, 50u);
}

// A failed write keeps the mark, says so once, and is retried at the next save point.
TEST_F(ProfileManagerTest, AFailedSaveIsReportedOnceAndRetried)
{
    ProfileManager& manager = StartWith({ "ANNA" });
    fs::remove_all(mEnv.Path("0"));
    std::ofstream(mEnv.Path("0")) << "a file where the folder should be";
    manager.EditCurrentProfile().InGameTime = 7;
    EXPECT_FALSE(manager.SaveIfChanged());
    EXPECT_FALSE(manager.SaveIfChanged());
    EXPECT_TRUE(manager.GetCurrentProfile().Changed);
    EXPECT_EQ(mEnv.Messages().size(), 1u);
    fs::remove(mEnv.Path("0"));
    EXPECT_TRUE(manager.SaveIfChanged());
    EXPECT_FALSE(manager.GetCurrentProfile().Changed);
}

// Switching saves what the outgoing player did; play time counts whole seconds of a monotonic
// clock and starts afresh with each profile.
TEST_F(ProfileManagerTest, SwitchingSavesTheOutgoingProfileAndRestartsThePlayClock)
{
    testing_support::TestClock clock(1000);
    ProfileManager& manager = StartWith({ "ANNA", "BOB" });
    manager.AccumulatePlayTime();
    clock.Advance(2500);
    manager.EditCurrentProfile().mGameState.Difficulty = 2;
    manager.SelectProfile(0);
    EXPECT_EQ(manager.GetCurrentProfileName(), "ANNA");

    ProfileManager& again = Start();
    again.SelectProfile(1);
    EXPECT_EQ(again.GetCurrentProfile().mGameState.Difficulty, 2);
    EXPECT_EQ(again.GetCurrentProfile().InGameTime, 2u);

    again.AccumulatePlayTime();
    clock.Advance(1700);
    again.AccumulatePlayTime();
    clock.Advance(400);
    again.AccumulatePlayTime();
    EXPECT_EQ(again.GetCurrentProfile().InGameTime, 4u);
}

// A game whose properties do not give a salt signs with the built-in one, so the profiles of every
// game keep their players' progress; a salt given later still reads them and signs from then on.
TEST_F(ProfileManagerTest, TheBuiltInSaltSignsUnlessThePropertyReplacesIt)
{
    for (const char* absent : { "cleared", "empty" }) {
        SCOPED_TRACE(absent);
        if (std::string(absent) == "cleared")
            vorn::AppProps::Instance()->Props().Clear();
        else
            vorn::AppProps::Instance()->Props()[ProfileManager::kSaltProperty] = nstd::string();
        EXPECT_EQ(ProfileManager::SigningSalt(vorn::AppProps::Instance()), ProfileManager::kBuiltInSalt);
    }
    StartWith({ "ANNA" });
    UserProfile read;
    EXPECT_TRUE(LoadProfileDocument(
        testing_support::TempDir::read(mEnv.Path("0/Profile.xml")), read, ProfileManager::kBuiltInSalt));
    EXPECT_EQ(Names(Start()), (std::vector<std::string> { "ANNA" }));

    vorn::AppProps::Instance()->Props()[ProfileManager::kSaltProperty] = nstd::string(kSalt);
    ProfileManager& manager = Start();
    EXPECT_EQ(Names(manager), (std::vector<std::string> { "ANNA" }));
    manager.EditCurrentProfile().InGameTime = 9;
    ASSERT_TRUE(manager.SaveIfChanged());
    EXPECT_TRUE(LoadProfileDocument(testing_support::TempDir::read(mEnv.Path("0/Profile.xml")), read, kSalt));
    EXPECT_TRUE(mEnv.Messages().empty());
}

// A deleted player's folder outlives the list that names the player: when the list cannot be
// written, the player is still there at the next start, whole and unblamed.
TEST_F(ProfileManagerTest, ADeletedPlayersFolderWaitsForTheList)
{
    ProfileManager& manager = StartWith({ "ANNA", "BOB" });
    manager.DeleteProfile("BOB");
    EXPECT_TRUE(fs::exists(mEnv.Path("1/Profile.xml")));
    fs::create_directory(mEnv.Path("Profiles.xml.tmp"));
    EXPECT_FALSE(manager.SaveAll(true));
    EXPECT_TRUE(fs::exists(mEnv.Path("1/Profile.xml")));
    fs::remove(mEnv.Path("Profiles.xml.tmp"));
    mEnv.mBoxes.clear();

    EXPECT_EQ(Names(Start()), (std::vector<std::string> { "ANNA", "BOB" }));
    EXPECT_TRUE(mEnv.Messages().empty());
    ProfileManager& again = Start();
    again.DeleteProfile("BOB");
    EXPECT_TRUE(again.SaveAll(true));
    EXPECT_FALSE(fs::exists(mEnv.Path("1")));
    EXPECT_EQ(Names(Start()), (std::vector<std::string> { "ANNA" }));
}

// Folders on disk that hold no player of the list (here unreadable ones) are never taken over: a new
// player is refused up front with the reason, instead of failing to save and blaming the disk.
TEST_F(ProfileManagerTest, ANewPlayerIsRefusedWhenNoSlotFolderIsFree)
{
    ProfileManager& manager = StartWith({ "ANNA" });
    for (int slot = 1; slot < ProfileList::kSlots; ++slot)
        fs::create_directories(mEnv.Path(std::to_string(slot) + "/Profile.xml"));
    EXPECT_FALSE(manager.CreateProfile("BOB", true));
    EXPECT_EQ(mEnv.Messages(),
        (std::vector<std::string> { "No new player can be made: every player folder is in use." }));
    EXPECT_EQ(Names(manager), (std::vector<std::string> { "ANNA" }));
    EXPECT_TRUE(manager.SaveAll(true));

    // A folder that holds only the temporary file of a first write cut short is free.
    fs::remove_all(mEnv.Path("7"));
    fs::create_directory(mEnv.Path("7"));
    std::ofstream(mEnv.Path("7/Profile.xml.tmp")) << "<Profile>";
    ASSERT_TRUE(manager.CreateProfile("BOB", true));
    EXPECT_TRUE(manager.SaveAll(true));
    EXPECT_EQ(Slot(manager, "BOB"), "7");
    EXPECT_EQ(mEnv.Messages().size(), 1u);
}

// The loading thread restores a location into its copy of the player's record while the main
// thread's save points change the record and write it whole; the restored location reaches the
// record, and its file, when it is handed over, and only for the player it was built for.
TEST_F(ProfileManagerTest, ALocationRestoredOnTheLoadingThreadIsTakenWhenHandedOver)
{
    ProfileManager& manager = StartWith({ "ANNA" });
    manager.EditCurrentProfile().mGameState.Mode = GameState::kNormalPlay;
    UserProfile copy = manager.GetCurrentProfile();
    constexpr int kLevels = 200;
    std::atomic<bool> restored { false };
    std::thread loader([&] {
        const ProfileManager::ThreadRecord record(copy);
        for (int i = 0; i < kLevels; ++i) {
            GameState& state = ProfileManager::Instance()->EditCurrentProfile().mGameState;
            state.GetLevelState("Forest", vorn::Format("Level%d", i))->Completed = i % 2 == 0;
        }
        restored = true;
    });
    int saves = 0;
    for (int volume = 0; !restored || saves < 10; volume = (volume + 1) % 100) {
        manager.SetSoundVolume(static_cast<float>(volume) / 100.0f);
        saves += manager.SaveIfChanged();
    }
    loader.join();
    EXPECT_TRUE(manager.GetCurrentProfile().mGameState.StandartLocation.Name.empty());

    manager.TakeRestoredLocation(copy);
    EXPECT_TRUE(manager.SaveIfChanged());
    UserProfile saved;
    ASSERT_TRUE(
        LoadProfileDocument(testing_support::TempDir::read(mEnv.Path("0/Profile.xml")), saved, kSalt));
    EXPECT_EQ(saved.SoundVolume, manager.GetCurrentProfile().SoundVolume);
    const LocationState& location = saved.mGameState.StandartLocation;
    EXPECT_EQ(location.Name, "Forest");
    ASSERT_EQ(location.Levels.size(), std::size_t(kLevels));
    EXPECT_EQ(location.Levels[kLevels - 2].Id, vorn::Format("Level%d", kLevels - 2));
    EXPECT_TRUE(location.Levels[kLevels - 2].Completed);
    EXPECT_FALSE(location.Levels[kLevels - 1].Completed);

    // Built for a player who is no longer current: the record keeps its own location.
    ASSERT_TRUE(manager.CreateProfile("BOB", true));
    manager.TakeRestoredLocation(copy);
    EXPECT_TRUE(manager.GetCurrentProfile().mGameState.StandartLocation.Name.empty());
}

// A damaged list gives way to its backup, which predates the latest change: players made since join
// from their folders, players deleted since stay gone, and a folder that now holds another player
// is that player's. Nobody is lost or blamed, the player is told once, and the list is written anew.
TEST_F(ProfileManagerTest, ADamagedListWithAStaleBackupKeepsEveryPlayer)
{
    struct Case {
        const char* name;
        std::function<void()> change; // after the backup was taken
        std::vector<std::string> players;
    };
    const std::vector<Case> cases {
        { "made since", [this] { StartWith({ "CLARA" }); }, { "ANNA", "BOB", "CLARA" } },
        { "deleted since",
            [this] {
                ProfileManager& manager = Start();
                manager.DeleteProfile("BOB");
                EXPECT_TRUE(manager.SaveAll(true));
            },
            { "ANNA" } },
        { "slot taken over",
            [this] {
                ProfileManager& manager = Start();
                manager.DeleteProfile("BOB");
                EXPECT_TRUE(manager.SaveAll(true));
                ASSERT_TRUE(manager.CreateProfile("DORA", true));
                EXPECT_TRUE(manager.SaveAll(true));
                EXPECT_EQ(Slot(manager, "DORA"), "1");
            },
            { "ANNA", "DORA" } },
    };
    testing_support::LogCapture log;
    vorn::AppInfo::Instance()->SetUserDataFolder(vorn::Path(mEnv.mDir.path().c_str(), true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(mEnv.mDir.path()))
            fs::remove_all(entry.path());
        StartWith({ "ANNA", "BOB" });
        fs::copy_file(mEnv.Path("Profiles.xml"), mEnv.Path("stale.xml"));
        c.change();
        fs::rename(mEnv.Path("stale.xml"), mEnv.Path("Profiles.xml.bak"));
        std::ofstream(mEnv.Path("Profiles.xml"), std::ios::trunc) << "<Profiles>damaged";

        mEnv.mBoxes.clear();
        ProfileManager& restored = Start();
        EXPECT_EQ(Names(restored), c.players);
        EXPECT_EQ(mEnv.Messages(),
            (std::vector<std::string> { "The list of players \"" + mEnv.Path("Profiles.xml")
                + "\" could not be read; the game goes on from its backup, as it was before its last change. "
                  "The list that could not be read is kept as \""
                + mEnv.Path("Profiles.xml.corrupt") + "\"." }));
        EXPECT_NE(
            log.Text().find("the player list is restored from its backup " + mEnv.Path("Profiles.xml.bak")),
            std::string::npos);
        EXPECT_TRUE(fs::exists(mEnv.Path("Profiles.xml.corrupt"))) << "the damaged list is kept aside";
        for (const std::string& player : c.players)
            EXPECT_NE(
                testing_support::TempDir::read(mEnv.Path("Profiles.xml")).find("Name=\"" + player + "\""),
                std::string::npos);
        // Said once in a run: a switch of players reads the list again, from its backup once more
        // when the list is damaged again.
        fs::copy_file(
            mEnv.Path("Profiles.xml"), mEnv.Path("Profiles.xml.bak"), fs::copy_options::overwrite_existing);
        std::ofstream(mEnv.Path("Profiles.xml"), std::ios::trunc) << "<Profiles>damaged again";
        restored.LoadAll();
        EXPECT_EQ(Names(restored), c.players);
        EXPECT_EQ(mEnv.Messages().size(), 1u);
        EXPECT_EQ(Names(Start()), c.players);
        EXPECT_EQ(mEnv.Messages().size(), 1u) << "a list written anew is read quietly";
    }
}

// A player's folder that the list does not name is what a creation or deletion cut short leaves:
// it joins the list, unless the list records that player's deletion, when it goes. A listed
// player's folder never goes, and nobody is blamed.
TEST_F(ProfileManagerTest, FoldersTheListDoesNotNameJoinItOrGoWithTheDeletionItRecords)
{
    struct Case {
        const char* name;
        std::vector<ProfileSlot> listed;
        std::vector<ProfileSlot> deleted;
        std::vector<std::string> players;
    };
    const ProfileSlot anna { "ANNA", 0 }, bob { "BOB", 1 }, clara { "CLARA", 2 };
    const std::vector<Case> cases {
        { "made, not yet listed", { anna, bob }, {}, { "ANNA", "BOB", "CLARA" } },
        { "deleted, folder left", { anna, bob }, { clara }, { "ANNA", "BOB" } },
        { "another player's deletion", { anna, bob }, { ProfileSlot { "DORA", 2 } },
            { "ANNA", "BOB", "CLARA" } },
        { "listed", { anna, bob, clara }, { clara }, { "ANNA", "BOB", "CLARA" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(mEnv.mDir.path()))
            fs::remove_all(entry.path());
        StartWith({ "ANNA", "BOB", "CLARA" });
        ProfileList list;
        list.CurrentName = "ANNA";
        for (const ProfileSlot& slot : c.listed)
            list.Slots.push_back(slot);
        for (const ProfileSlot& slot : c.deleted)
            list.Deleted.push_back(slot);
        std::ofstream(mEnv.Path("Profiles.xml"), std::ios::binary | std::ios::trunc)
            << SaveProfileList(list, "0123456789abcdef0123456789abcdef");

        EXPECT_EQ(Names(Start()), c.players);
        EXPECT_EQ(fs::exists(mEnv.Path("2")), c.players.size() == 3);
        // The list names them all from now on.
        EXPECT_EQ(Names(Start()), c.players);
        EXPECT_TRUE(mEnv.Messages().empty());
    }
}

namespace {

bool OnlyAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Names in any letter go into the ascii-declared files as character references, so the files hold
// only what they declare, and come back as typed.
TEST_F(ProfileManagerTest, NamesInAnyLetterAreWrittenAsReferencesAndReadBack)
{
    const char* const names[] = {
        "Anna",
        "Jos\xc3\xa9 M\xc3\xbcller", // Latin-1 letters
        "\xc5\x81ucja \xc3\x98rsted", // a letter beyond Latin-1 beside one within it
        "Tom & Jerry",
        "a&#x41;b", // reads back as typed, not as the letter it spells
        "<\"'>",
    };
    {
        ProfileManager& manager = Start();
        for (const char* name : names) {
            ASSERT_TRUE(manager.CreateProfile(name, true)) << name;
            ASSERT_TRUE(manager.SaveAll(true)) << name;
        }
    }
    EXPECT_TRUE(OnlyAscii(testing_support::TempDir::read(mEnv.Path("Profiles.xml"))));
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_TRUE(
            OnlyAscii(testing_support::TempDir::read(mEnv.Path(std::to_string(slot) + "/Profile.xml"))))
            << slot;
    EXPECT_NE(testing_support::TempDir::read(mEnv.Path("1/Profile.xml")).find("Jos&#xE9; M&#xFC;ller"),
        std::string::npos);
    ProfileManager& reread = Start();
    EXPECT_EQ(Names(reread), std::vector<std::string>(std::begin(names), std::end(names)));
    EXPECT_EQ(reread.GetCurrentProfileName(), names[5]);
    EXPECT_TRUE(mEnv.Messages().empty());
}

// Files of older versions hold the name's letters as raw Latin-1 bytes: they are still read, the
// signature taken over those bytes still matches, and the next save writes references.
TEST_F(ProfileManagerTest, OlderFilesWithRawLatin1NamesAreStillRead)
{
    StartWith({ "Jos\xc3\xa9 M\xc3\xbcller", "Bo" });
    Corrupt("Profiles.xml", "&#xE9;", "\xe9");
    Corrupt("Profiles.xml", "&#xFC;", "\xfc");
    // The older version signed the name as it held it, and wrote those bytes as they were.
    UserProfile older;
    ASSERT_TRUE(
        LoadProfileDocument(testing_support::TempDir::read(mEnv.Path("0/Profile.xml")), older, kSalt, false));
    older.Name = "Jos\xe9 M\xfcller";
    std::string text = SaveProfileDocument(older, kSalt);
    for (auto [from, to] : { std::pair { "&#xE9;", "\xe9" }, std::pair { "&#xFC;", "\xfc" } })
        text.replace(text.find(from), std::string(from).size(), to);
    std::ofstream(mEnv.Path("0/Profile.xml"), std::ios::binary | std::ios::trunc) << text;

    ProfileManager& manager = Start();
    EXPECT_EQ(Names(manager), (std::vector<std::string> { "Jos\xc3\xa9 M\xc3\xbcller", "Bo" }));
    EXPECT_TRUE(mEnv.Messages().empty());
    manager.SelectProfile(0);
    ASSERT_TRUE(manager.SaveAll(true));
    EXPECT_TRUE(OnlyAscii(testing_support::TempDir::read(mEnv.Path("0/Profile.xml"))));
    EXPECT_EQ(Names(Start()), (std::vector<std::string> { "Jos\xc3\xa9 M\xc3\xbcller", "Bo" }));
}

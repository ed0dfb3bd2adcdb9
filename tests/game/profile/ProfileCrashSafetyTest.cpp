#include "ProfileTestEnv.h"
#include "SampleProfile.h"

#include "Profile/ProfileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace profile_samples;

namespace {

// What the saving child does with the manager that the parent loaded; true when it succeeded.
using Operation = bool (*)(ProfileManager&);

// A full save (list and profile) and then a save of the changed profile alone, counting on from
// the count on disk.
bool SaveTwice(ProfileManager& manager)
{
    std::int32_t count = manager.GetCurrentProfile().mGameState.StandartScene;
    manager.EditCurrentProfile().mGameState.StandartScene = count + 1;
    bool saved = manager.SaveAll(true);
    manager.EditCurrentProfile().mGameState.StandartScene = count + 2;
    return manager.SaveIfChanged() && saved;
}

// The profile screen's new player and its deletion of a player.
bool CreateNew(ProfileManager& manager)
{
    return manager.CreateOrSelectProfile("NEW") && manager.SaveAll(true);
}

bool DeleteAnna(ProfileManager& manager)
{
    manager.DeleteProfile("ANNA");
    return manager.SaveAll(true);
}

bool DeleteLarge(ProfileManager& manager)
{
    manager.DeleteProfile("LARGE");
    return manager.SaveAll(true);
}

bool DeleteNew(ProfileManager& manager)
{
    manager.DeleteProfile("NEW");
    return manager.SaveAll(true);
}

enum class Outcome { kKilled, kFinished, kNoTracing, kFailed };

// Runs the operation in a traced child and kills it once `calls` system calls have returned: files
// change only inside system calls, so killing after each one in turn reaches every state that a
// kill at any moment can leave on disk.
Outcome KillAfterCalls(ProfileManager& manager, int calls, Operation operation)
{
    pid_t child = fork();
    if (child < 0)
        return Outcome::kFailed;
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(errno == EPERM ? 3 : 2);
        raise(SIGSTOP);
        _exit(operation(manager) ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return Outcome::kFailed;
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 3 ? Outcome::kNoTracing : Outcome::kFailed;
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int returned = 0;
    int signal = 0;
    while (returned < calls) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0 || waitpid(child, &status, 0) != child)
            return Outcome::kFailed;
        if (WIFEXITED(status))
            return WEXITSTATUS(status) == 0 ? Outcome::kFinished : Outcome::kFailed;
        if (!WIFSTOPPED(status))
            return Outcome::kFailed;
        signal = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // The first stop is the child's own SIGSTOP, swallowed; any other signal goes on to it.
            if (WSTOPSIG(status) != SIGSTOP)
                signal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info {};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0
            && info.op == PTRACE_SYSCALL_INFO_EXIT)
            ++returned;
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return Outcome::kKilled;
}

std::vector<std::string> Names(const ProfileManager& manager)
{
    std::vector<std::string> names;
    for (const UserProfile& profile : manager.GetProfiles())
        names.push_back(profile.Name.c_str());
    return names;
}

// The slot folders that hold a player's file (or its backup) but belong to no player of the list:
// what a kill leaves behind when nothing takes it back, neither a player nor a free folder.
std::vector<std::string> StrayFolders(const ProfileManager& manager, const std::filesystem::path& user)
{
    std::set<std::string> listed;
    for (const UserProfile& profile : manager.GetProfiles()) {
        const std::string folder = manager.GetSlotFolder(profile.Name).c_str();
        listed.insert(folder.substr(folder.find_last_of("\\/") + 1));
    }
    std::vector<std::string> stray;
    for (int slot = 0; slot < ProfileList::kSlots; ++slot) {
        const std::string name = std::to_string(slot);
        if (!listed.count(name)
            && (std::filesystem::exists(user / name / "Profile.xml")
                || std::filesystem::exists(user / name / "Profile.xml.bak")))
            stray.push_back(name);
    }
    return stray;
}

class ProfileCrashSafetyTest : public ::testing::Test {
protected:
    // ANNA, and the current player LARGE with a large file.
    void SetUp() override
    {
        ProfileManager& manager = *ProfileManager::Create("Profiles.xml");
        ASSERT_TRUE(manager.CreateProfile("ANNA", true));
        ASSERT_TRUE(manager.SaveAll(true));
        ASSERT_TRUE(manager.CreateProfile("LARGE", true));
        manager.EditCurrentProfile() = Large(8, 10);
        ASSERT_TRUE(manager.SaveAll(true));
    }

    ProfileTestEnv mEnv;
};

} // namespace

// A player's files survive the game being killed at any moment of a save: afterwards both profiles
// load, and the large one holds the count of before the saves or of one of them. Each save starts
// over the leftovers of the kill before.
TEST_F(ProfileCrashSafetyTest, KillingTheGameWhileItSavesLosesNoProfile)
{
    std::set<std::int32_t> reached;
    ProfileManager* manager = ProfileManager::Create("Profiles.xml");
    for (int calls = 0;; ++calls) {
        std::int32_t before = manager->GetCurrentProfile().mGameState.StandartScene;
        Outcome outcome = KillAfterCalls(*manager, calls, SaveTwice);
        if (outcome == Outcome::kNoTracing)
            GTEST_SKIP() << "the system does not let the test trace its child";
        ASSERT_NE(outcome, Outcome::kFailed) << "after " << calls << " calls";

        manager = ProfileManager::Create("Profiles.xml");
        ASSERT_EQ(Names(*manager), (std::vector<std::string> { "ANNA", "LARGE" }))
            << "after " << calls << " calls";
        EXPECT_EQ(manager->GetCurrentProfileName(), "LARGE");
        std::int32_t saves = manager->GetCurrentProfile().mGameState.StandartScene - before;
        EXPECT_TRUE(saves >= 0 && saves <= 2) << "after " << calls << " calls: " << saves << " saves";
        EXPECT_EQ(manager->GetCurrentProfile().mGameState.StandartLocation.Levels.size(), 8u);
        reached.insert(saves);
        if (outcome == Outcome::kFinished) {
            EXPECT_EQ(saves, 2);
            break;
        }
    }
    // The kills fell before, between and after the two saves.
    EXPECT_EQ(reached, (std::set<std::int32_t> { 0, 1, 2 }));
    EXPECT_TRUE(mEnv.Messages().empty());
}

// Killed at any moment of making or deleting a player, the game starts with the players of before
// or those of after, every one whole, blames nobody, and leaves no player's folder outside the list.
// Each kill starts from the same files.
TEST_F(ProfileCrashSafetyTest, KillingTheGameWhileItCreatesOrDeletesAPlayerLosesAndBlamesNobody)
{
    const std::filesystem::path user = mEnv.mDir.path();
    const std::filesystem::path start = user.string() + ".start";
    std::filesystem::copy(user, start, std::filesystem::copy_options::recursive);
    struct Case {
        const char* name;
        Operation operation;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        { "create", CreateNew, { "ANNA", "LARGE", "NEW" } },
        { "delete", DeleteAnna, { "LARGE" } },
        { "delete the current player", DeleteLarge, { "ANNA" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<bool> reached;
        for (int calls = 0;; ++calls) {
            std::filesystem::remove_all(user);
            std::filesystem::copy(start, user, std::filesystem::copy_options::recursive);
            Outcome outcome = KillAfterCalls(*ProfileManager::Create("Profiles.xml"), calls, c.operation);
            if (outcome == Outcome::kNoTracing)
                GTEST_SKIP() << "the system does not let the test trace its child";
            ASSERT_NE(outcome, Outcome::kFailed) << "after " << calls << " calls";

            ProfileManager& manager = *ProfileManager::Create("Profiles.xml");
            std::vector<std::string> names = Names(manager);
            const std::vector<std::string> before { "ANNA", "LARGE" };
            bool done = names == c.after;
            EXPECT_TRUE(done || names == before)
                << "after " << calls << " calls: " << testing::PrintToString(names);
            for (const UserProfile& profile : manager.GetProfiles()) {
                if (profile.Name == "LARGE") {
                    EXPECT_EQ(profile.mGameState.StandartLocation.Levels.size(), 8u)
                        << "after " << calls << " calls";
                }
            }
            EXPECT_TRUE(mEnv.Messages().empty()) << "after " << calls << " calls";
            EXPECT_EQ(StrayFolders(manager, user), std::vector<std::string> {})
                << "after " << calls << " calls";
            reached.insert(done);
            if (outcome == Outcome::kFinished) {
                EXPECT_TRUE(done);
                break;
            }
        }
        // The kills fell before and after the change took hold.
        EXPECT_EQ(reached, (std::set<bool> { false, true }));
    }
    ProfileManager::Destroy();
    std::filesystem::remove_all(start);
}

// What kills leave behind does not pile up: with a kill at every moment of making a player and of
// deleting one, each kill starting from what the ones before left, all ten player folders can still
// be filled afterwards.
TEST_F(ProfileCrashSafetyTest, AfterKillsAtEveryMomentOfMakingAndDeletingPlayersTenPlayersCanBeMade)
{
    const std::filesystem::path user = mEnv.mDir.path();
    struct Step {
        Operation operation;
        // Puts the player back, or takes it away again, when the kill fell after the change held.
        Operation undo;
        bool done; // NEW is there once the change held
    };
    const Step steps[] = { { CreateNew, DeleteNew, true }, { DeleteNew, CreateNew, false } };
    for (const Step& step : steps) {
        for (int calls = 0;; ++calls) {
            ProfileManager& before = *ProfileManager::Create("Profiles.xml");
            const std::vector<std::string> names = Names(before);
            if (step.done == (std::find(names.begin(), names.end(), "NEW") != names.end())) {
                ASSERT_TRUE(step.undo(before)) << "after " << calls << " calls";
            }
            Outcome outcome = KillAfterCalls(*ProfileManager::Create("Profiles.xml"), calls, step.operation);
            if (outcome == Outcome::kNoTracing)
                GTEST_SKIP() << "the system does not let the test trace its child";
            ASSERT_NE(outcome, Outcome::kFailed) << "after " << calls << " calls";
            if (outcome == Outcome::kFinished)
                break;
        }
    }
    ProfileManager* manager = ProfileManager::Create("Profiles.xml");
    for (int n = static_cast<int>(manager->GetProfiles().size()); n < ProfileList::kSlots; ++n) {
        const std::string name = "PLAYER" + std::to_string(n);
        ASSERT_TRUE(manager->CreateProfile(name.c_str(), true) && manager->SaveAll(true))
            << name << ", with " << testing::PrintToString(Names(*manager));
    }
    manager = ProfileManager::Create("Profiles.xml");
    EXPECT_EQ(manager->GetProfiles().size(), static_cast<std::size_t>(ProfileList::kSlots));
    EXPECT_EQ(StrayFolders(*manager, user), std::vector<std::string> {});
    EXPECT_TRUE(mEnv.Messages().empty());
}

#include "ProfileTestEnv.h"
#include "SampleProfile.h"

#include "Profile/ProfileManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <set>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace profile_samples;

namespace {

// A full save (list and profile) and then a save of the changed profile alone, counting on from
// the count on disk. The child inherits the manager that the parent loaded.
[[noreturn]] void SaveTwice(ProfileManager& manager)
{
    std::int32_t count = manager.GetCurrentProfile().mGameState.StandartScene;
    manager.EditCurrentProfile().mGameState.StandartScene = count + 1;
    bool saved = manager.SaveAll(true);
    manager.EditCurrentProfile().mGameState.StandartScene = count + 2;
    saved = manager.SaveIfChanged() && saved;
    _exit(saved ? 0 : 1);
}

enum class Outcome { kKilled, kFinished, kNoTracing, kFailed };

// Runs the saves in a traced child and kills it once `calls` system calls have returned: files
// change only inside system calls, so killing after each one in turn reaches every state that a
// kill at any moment can leave on disk.
Outcome KillAfterCalls(ProfileManager& manager, int calls)
{
    pid_t child = fork();
    if (child < 0)
        return Outcome::kFailed;
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(errno == EPERM ? 3 : 2);
        raise(SIGSTOP);
        SaveTwice(manager);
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
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_EXIT)
            ++returned;
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return Outcome::kKilled;
}

} // namespace

// A player's files survive the game being killed at any moment of a save: afterwards both profiles
// load, and the large one holds the count of before the saves or of one of them. Each save starts
// over the leftovers of the kill before.
TEST(ProfileCrashSafetyTest, KillingTheGameWhileItSavesLosesNoProfile)
{
    ProfileTestEnv env;
    {
        ProfileManager& manager = *ProfileManager::Create("Profiles.xml");
        ASSERT_TRUE(manager.CreateProfile("ANNA", true));
        ASSERT_TRUE(manager.SaveAll(true));
        ASSERT_TRUE(manager.CreateProfile("LARGE", true));
        manager.EditCurrentProfile() = Large(8, 10);
        ASSERT_TRUE(manager.SaveAll(true));
    }

    std::set<std::int32_t> reached;
    ProfileManager* manager = ProfileManager::Create("Profiles.xml");
    for (int calls = 0;; ++calls) {
        std::int32_t before = manager->GetCurrentProfile().mGameState.StandartScene;
        Outcome outcome = KillAfterCalls(*manager, calls);
        if (outcome == Outcome::kNoTracing)
            GTEST_SKIP() << "the system does not let the test trace its child";
        ASSERT_NE(outcome, Outcome::kFailed) << "after " << calls << " calls";

        manager = ProfileManager::Create("Profiles.xml");
        ASSERT_EQ(manager->GetProfiles().size(), 2u) << "after " << calls << " calls";
        EXPECT_EQ(manager->GetProfiles()[0].Name, "ANNA");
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
    EXPECT_TRUE(env.Messages().empty());
}

#include "ProfileTestEnv.h"
#include "SampleProfile.h"

#include "Profile/ProfileManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace profile_samples;

namespace {

constexpr int kKills = 100;

// Saves the large profile for ever, each time with the next count, and reports every count whose
// save has returned. The child inherits the manager that the parent loaded.
[[noreturn]] void SaveForever(ProfileManager& manager, int report)
{
    for (std::int32_t count = manager.GetCurrentProfile().mGameState.StandartScene + 1;; ++count) {
        manager.EditCurrentProfile().mGameState.StandartScene = count;
        bool saved = count % 5 == 0 ? manager.SaveAll(true) : manager.SaveIfChanged();
        if (saved && write(report, &count, sizeof count) != sizeof count)
            _exit(1);
    }
}

std::int32_t LastReported(int report, std::int32_t last)
{
    std::int32_t count;
    while (read(report, &count, sizeof count) == sizeof count)
        last = count;
    return last;
}

} // namespace

// A player's files survive the game being killed at any moment of a save: afterwards both profiles
// load, and the large one holds the last save that returned or the one in flight.
TEST(ProfileCrashSafetyTest, KillingTheGameWhileItSavesLosesNoProfile)
{
    ProfileTestEnv env;
    {
        ProfileManager& manager = *ProfileManager::Create("Profiles.xml");
        ASSERT_TRUE(manager.CreateProfile("ANNA", true));
        ASSERT_TRUE(manager.SaveAll(true));
        ASSERT_TRUE(manager.CreateProfile("LARGE", true));
        manager.EditCurrentProfile() = Large(8, 50);
        ASSERT_TRUE(manager.SaveAll(true));
    }

    // The moments of the kills spread over about three saves.
    auto started = std::chrono::steady_clock::now();
    ProfileManager::Create("Profiles.xml")->SaveAll(false);
    auto saveTime
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ProfileManager* manager = ProfileManager::Create("Profiles.xml");
    std::mt19937 random(20261212);
    std::uniform_int_distribution<long> delay(0, 3 * std::max<long>(saveTime.count(), 1000));

    std::int32_t last = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            SaveForever(*manager, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        std::int32_t first = 0;
        ASSERT_EQ(read(pipeEnds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        last = LastReported(pipeEnds[0], first);
        close(pipeEnds[0]);

        manager = ProfileManager::Create("Profiles.xml");
        ASSERT_EQ(manager->GetProfiles().size(), 2u) << "after kill " << kill;
        EXPECT_EQ(manager->GetProfiles()[0].Name, "ANNA");
        EXPECT_EQ(manager->GetCurrentProfileName(), "LARGE");
        std::int32_t loaded = manager->GetCurrentProfile().mGameState.StandartScene;
        EXPECT_TRUE(loaded == last || loaded == last + 1)
            << "after kill " << kill << ": " << loaded << " for " << last;
        EXPECT_EQ(manager->GetCurrentProfile().mGameState.StandartLocation.Levels.size(), 8u);
        last = loaded;
    }
    EXPECT_TRUE(env.Messages().empty());
}

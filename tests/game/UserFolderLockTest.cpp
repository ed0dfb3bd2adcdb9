// One game per user folder, whichever session starts it.

#include "compat/XvfbProbe.h"
#include "game/GameData.h"
#include "support/TempDir.h"

#include "UserFolderLock.h"

#include "vorn/core/FileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::TempDir;

namespace {

vorn::Path FolderPath(const std::filesystem::path& folder)
{
    return vorn::Path(vorn::fs::FromSystemPath(folder.c_str()), true);
}

// Whether a game holds the folder's lock now.
bool Locked(const std::filesystem::path& folder)
{
    const int fd = ::open((folder / UserFolderLock::kFileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

} // namespace

TEST(UserFolderLock, OneHolderAtATimeWhetherItMayWriteTheLockFileOrOnlyReadIt)
{
    using State = UserFolderLock::State;
    TempDir dir;
    const vorn::Path folder = FolderPath(dir.path());
    UserFolderLock first;
    UserFolderLock second;
    EXPECT_EQ(first.Take(folder), State::kHeld);
    EXPECT_EQ(first.Take(folder), State::kHeld) << "a lock held is kept";
    EXPECT_EQ(second.Take(folder), State::kHeldElsewhere);
    first.Release();
    EXPECT_EQ(second.Take(folder), State::kHeld);
    second.Release();

    EXPECT_EQ(first.Take(vorn::Path()), State::kUnavailable);

    // A lock file the game may only read locks all the same.
    const std::filesystem::path lockFile = dir / UserFolderLock::kFileName;
    std::filesystem::permissions(lockFile, std::filesystem::perms::owner_read);
    if (::access(lockFile.c_str(), W_OK) != 0) { // root may write anyway
        EXPECT_EQ(first.Take(folder), State::kHeld);
        EXPECT_EQ(second.Take(folder), State::kHeldElsewhere);
        first.Release();
    }
}

// What has the lock file's name and is no file keeps the folder from being locked: it is left as it
// is (a link is not followed, a pipe not waited on), and the refusal names it and the remedy.
TEST(UserFolderLock, ALockFileThatIsNoFileRefusesTheFolderAndSaysWhy)
{
    using State = UserFolderLock::State;
    TempDir dir;
    dir.write("target.txt", "kept");
    const struct {
        const char* folder;
        std::function<void(const std::filesystem::path&)> make;
        const char* why;
    } cases[] = {
        { "folder", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); },
            "is a folder, not a file" },
        { "pipe", [](const std::filesystem::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
            "is a named pipe, a socket or a device, not a file" },
        { "link",
            [&](const std::filesystem::path& at) { std::filesystem::create_symlink(dir / "target.txt", at); },
            "is a link, not a file" },
    };
    for (const auto& c : cases) {
        const std::filesystem::path folder = dir / c.folder;
        std::filesystem::create_directory(folder);
        const std::filesystem::path lockFile = folder / UserFolderLock::kFileName;
        c.make(lockFile);
        const auto kind = std::filesystem::symlink_status(lockFile).type();
        UserFolderLock lock;
        EXPECT_EQ(lock.Take(FolderPath(folder)), State::kUnlockable) << c.folder;
        EXPECT_EQ(std::filesystem::symlink_status(lockFile).type(), kind) << c.folder;
        EXPECT_EQ(lock.Refusal(FolderPath(folder)),
            "The game's folder \"" + folder.string() + "\" cannot be locked: \"" + lockFile.string() + "\" "
                + c.why + ". So that no two games write the same saves, the game does not start; remove \""
                + lockFile.string() + "\" and start the game again.");
    }
    EXPECT_EQ(TempDir::read(dir / "target.txt"), "kept");
}

// A folder the game may not write in, without a lock file, is no folder a game can change: the game
// plays there (and says at its first save that it cannot save).
TEST(UserFolderLock, AFolderNoGameMayWriteInIsUnavailableNotRefused)
{
    TempDir dir;
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access(dir.path().c_str(), W_OK) == 0)
        GTEST_SKIP() << "root writes in any folder";
    UserFolderLock lock;
    EXPECT_EQ(lock.Take(FolderPath(dir.path())), UserFolderLock::State::kUnavailable);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

// Two logins of one user may have different runtime folders, where the instance channel lives, and
// one data folder. The second start ends at once and says so, leaving the first game's files as they
// are (not even its log is cut); the first plays on and ends as a quit ends it, and its lock with it.
TEST(UserFolderLock, ASecondGameFromAnotherSessionEndsAtOnceTouchingNothing)
{
    using namespace compat_test;
    TempDir dir;
    const std::filesystem::path folder = dir / "korvane";
    const auto start = [&](const char* runtime, const char* output) {
        std::filesystem::create_directories(dir / runtime);
        Environment env(
            { "XDG_DATA_HOME=" + dir.path().string(), "XDG_RUNTIME_DIR=" + (dir / runtime).string(),
                "HOME=" + dir.path().string(), "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy" },
            { "DISPLAY", "WAYLAND_DISPLAY" });
        return Spawn({ KORVANE_PROGRAM, "-ard=" + game_testing::FixturePath("minimal").string() },
            (dir / output).string(), env.get());
    };
    const pid_t first = start("one", "first.txt");
    ASSERT_GT(first, 0);
    // The first game ends with the test, whatever fails on the way.
    const std::unique_ptr<const pid_t, void (*)(const pid_t*)> ending(&first, [](const pid_t* game) {
        if (waitpid(*game, nullptr, WNOHANG) == 0) {
            kill(*game, SIGKILL);
            waitpid(*game, nullptr, 0);
        }
    });
    std::string log;
    for (int look = 0; look < 1200 && (!Locked(folder) || log.empty()); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = TempDir::read(folder / "korvane.log");
    }
    ASSERT_TRUE(Locked(folder) && !log.empty()) << TempDir::read(dir / "first.txt");

    const pid_t second = start("two", "second.txt");
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, std::chrono::seconds(60)), 0);
    EXPECT_NE(TempDir::read(dir / "second.txt")
                  .find("The game is already running on \"" + folder.string() + "\" in another session."),
        std::string::npos)
        << TempDir::read(dir / "second.txt");
    EXPECT_EQ(TempDir::read(folder / "korvane.log").substr(0, log.size()), log);
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first game plays on";

    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(WaitFor(first, std::chrono::seconds(60)), 1);
    EXPECT_FALSE(Locked(folder)) << "the lock goes with the game";
}

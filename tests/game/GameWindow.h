#pragma once

// The game program on a real X display, driven by the X tools: shared by the end-to-end tests of
// the game, of the bundled demo and of the hand-written Tidewater game.

#include "support/GoldenImage.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace game_testing {

// Starts the game on that data folder with the user folder as its home and its XDG data, runtime
// and configuration folder, so that games of other tests running at the same time are not taken for
// a first instance of this one, and its "Desktop" as the user's desktop; its output goes to
// outputFile, and environment ("NAME=value") is set besides, in place of the run's own value of a
// variable it names. -1 when it cannot start.
pid_t StartGame(const std::filesystem::path& dataFolder, const std::filesystem::path& userFolder,
    const std::string& outputFile, const std::vector<std::string>& environment = {});

// Runs an X tool to its end (at most 30 s).
void RunTool(const std::vector<std::string>& words);

// The whole screen, through that file; false when it could not be taken.
bool ScreenShot(const std::string& file, testing_support::Picture& picture);

struct Point {
    int x = 0;
    int y = 0;
};

// One run of the game on a data folder with a player's folder given, played through the pointer and
// the keyboard of the display it runs on.
class GameRun {
public:
    GameRun(const std::filesystem::path& dataFolder, const std::filesystem::path& userFolder,
        const std::vector<std::string>& environment = {});
    // A run that has not ended is ended.
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    bool Started() const { return mPid > 0; }
    // The exit code once the game has ended; -1 when it had to be ended after a minute.
    int Wait();
    // Where the game keeps the player's files: profiles, log, error list.
    std::filesystem::path PlayerFolder() const { return mUserFolder / "korvane"; }
    std::string Output() const;

    // What a failure needs to be understood: whether the game still runs, its output, the end of
    // its log, its error list, the windows on the screen and the screen itself, kept in the
    // temporary folder where it can be looked at.
    std::string Report();

    // The game shown on the screen scaled into that rectangle (full screen on a screen of another
    // size). Points are still given on the game's screen and screenshots are taken back to its size.
    void ShownAt(int x, int y, int width, int height) { mShown = { x, y, width, height }; }
    // The screen point that shows a point of the game.
    Point OnScreen(Point at) const;

    void Click(Point at);
    // The pointer to that point, with no button pressed.
    void MoveTo(Point at);
    void Type(const std::string& text);
    void Key(const std::string& keys);
    // The pointer out of the picture, and off the buttons that glow under it.
    void Park();

    // The whole screen at the game's size; empty when no screenshot could be taken.
    testing_support::Picture Screen();

    // The windows on the screen, as xwininfo lists them.
    std::string WindowTree();
    // The size and place on screen of the window whose class is the game's, as the X server has
    // it ("1280x1024+0+0"); empty when there is none.
    std::string WindowGeometry();

    static constexpr int kGameWidth = 1024;
    static constexpr int kGameHeight = 768;

private:
    std::filesystem::path mUserFolder;
    testing_support::TempDir mShots;
    pid_t mPid = -1;
    struct {
        int x = 0, y = 0, w = kGameWidth, h = kGameHeight;
    } mShown;
};

} // namespace game_testing

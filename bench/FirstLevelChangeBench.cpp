// The first level change of a game as a player makes it: a click on the landing's door into the
// keeper's study, through the game's own input (the X server's pointer, moved and pressed by
// xdotool, read by the game's message pump) and its own main loop (AppLoopStep, as the program runs
// it), in the game's window on a real X display, with the demo's own properties.
//   FirstLevelChangeByClick: five fresh launches, each a process of its own (nothing the game
//     keeps between starts in one process, no code or picture already warm): the start-up, a new
//     player at the casual difficulty, the course's first location started as the menu's play
//     button starts it, its tutorial offer declined by a click, the landing played for three
//     seconds, then the click on the door. Each launch gives the longest gap from one frame shown
//     (the end of its present) to the next among the frames of the four seconds after the click
//     ("the longest frame"); the counters are the minimum, median and maximum of the five, and
//     the median of the frame in which the level changed ("change_median_ms": what the click
//     itself costs, where the longest frame may be any). Goal, with vertical sync on as the demo
//     ships: median at most 17 ms, maximum at most 20 ms. The same frames' processor time on the
//     game's thread, which the machine's load does not lengthen: the median over the launches of
//     the largest after the click ("work_median_ms") and of the frame of the change
//     ("change_work_median_ms").
// The gap includes the pacing and throttle sleeps that fall between two frames shown. Release
// build, the demo's own properties (its sound device too: the silent one only where no audio
// device opens), with vertical sync on as they ship it ("vsync:1") and switched off ("vsync:0").
// Run it under an X server of the game's size, e.g. xvfb-run -s "-screen 0 1024x768x24"; without
// one it is skipped. The figures count every cause of a late frame, the machine's own load too:
// on a busy machine the wait for the refresh and the pacing sleep wake late.

#include "DemoGame.h"

#include "Game/Game_Board.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "Profile/GameState.h"
#include "Profile/ProfileManager.h"
#include "vorn/render/RenderInterface.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLaunches = 5;
constexpr auto kLandingPlay = std::chrono::seconds(3);
constexpr auto kAfterClick = std::chrono::seconds(4);

struct Point {
    int x = 0;
    int y = 0;
};

// The centre of an element's rectangle in a file of the demo's sources: an attribute holding the
// centre first ("x y ...").
Point CentreIn(const std::string& file, const char* element, const char* key, const char* value,
    const char* child, const char* attribute)
{
    TiXmlDocument document;
    Point at { -1, -1 };
    if (!document.LoadFile((std::filesystem::path(KORVANE_DEMO_SOURCE) / "data" / file).string().c_str()))
        return at;
    std::vector<const TiXmlElement*> open { document.RootElement() };
    while (!open.empty()) {
        const TiXmlElement* e = open.back();
        open.pop_back();
        if (!e)
            continue;
        const char* name = e->Attribute(key);
        if (e->ValueStr() == element && name && std::string(name) == value) {
            const TiXmlElement* holder = child ? e->FirstChildElement(child) : e;
            const TiXmlElement* rect = holder && child ? holder->FirstChildElement("CollisionRect") : holder;
            if (rect && rect->Attribute(attribute))
                std::sscanf(rect->Attribute(attribute), "%d %d", &at.x, &at.y);
            return at;
        }
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            open.push_back(c);
    }
    return at;
}

// Runs xdotool with those words, as a player's hand: its process, which ends once the input is sent.
pid_t Xdotool(std::vector<std::string> words)
{
    words.insert(words.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

bool Ended(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Runs the main loop for that long; false when it ended.
bool Play(Clock::duration span)
{
    return bench::StepUntil([end = Clock::now() + span] { return Clock::now() >= end; },
        std::chrono::duration_cast<std::chrono::seconds>(span) + std::chrono::seconds(1));
}

// Runs the main loop until the tool's input is sent; false when it could not be sent.
bool Send(pid_t tool)
{
    return tool > 0 && bench::StepUntil([&] { return Ended(tool); });
}

// Moves the pointer there and rests a moment, as a player does before a click.
bool PointAt(Point at)
{
    return Send(Xdotool({ "mousemove", std::to_string(at.x), std::to_string(at.y) }))
        && Play(std::chrono::milliseconds(200));
}

const Level_Board* CurrentLevel(GameApp& app)
{
    return app.mGameBoard && app.mGameBoard->mLocationBoard
        ? app.mGameBoard->mLocationBoard->GetCurrentLevel()
        : nullptr;
}

// What a launch measured, in milliseconds: the longest frame after the click, and the frame in which
// the level changed. A negative longest frame tells how far it came: -1 the game did not start,
// -2 the landing was not reached, -3 the click did not take the player into the study. The
// processor time of each on the game's thread tells its own work from the waits that a busy
// machine lengthens.
struct Frames {
    double longest = 0.0;
    double change = 0.0;
    double longestWork = 0.0;
    double changeWork = 0.0;
};

// The processor time of the calling thread, in milliseconds.
double ThreadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// One launch, in the calling process.
Frames Launch(bool vsync)
{
    const Point door = CentreIn(
        "locations/Study/Landing/gameobjects.xml", "GameObject", "name", "StudyDoor", "Collision", "center");
    const Point decline
        = CentreIn("guis/dialog_windows/tutorial.xml", "Button", "id", "tutorial_cancel", nullptr, "rect");
    // A new player's folder: the first start of the game on this machine.
    bench::Demo().UseFolders();
    if (const char* user = std::getenv("XDG_DATA_HOME"))
        std::filesystem::remove_all(std::filesystem::path(user) / "korvane");
    if (!bench::StartDemoGame(10, vsync, false))
        return { -1 };
    GameApp& app = *GameApp::Instance();
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles || !profiles->CreateProfile("ANNA", true))
        return { -1 };
    GameState& state = profiles->EditCurrentProfile().mGameState;
    state.Difficulty = 0;
    state.Mode = GameState::kNormalPlay;
    app.JumpToEntry(0);
    if (!bench::StepUntil([&] { return bench::Playable(app); }) || !Play(std::chrono::seconds(2)))
        return { -2 };
    if (!PointAt(decline) || !Send(Xdotool({ "click", "1" })) || !Play(kLandingPlay))
        return { -2 };
    const Level_Board* landing = CurrentLevel(app);
    if (!landing || landing->GetName() != "Landing" || !bench::Playable(app))
        return { -2 };
    if (!PointAt(door))
        return { -3 };
    // The frames from the moment the button goes down: the press's, the release's and the change's.
    const auto click = Clock::now();
    const pid_t clicked = Xdotool({ "click", "1" });
    if (clicked < 0)
        return { -3 };
    std::uint32_t frames = Quodle::QuodleAppBase::sFrameCount;
    auto last = app.mRender->LastShown();
    double lastWork = ThreadMs();
    Frames measured;
    while (Clock::now() < click + kAfterClick) {
        if (AppLoopStep() != 0)
            return { -3 };
        if (Quodle::QuodleAppBase::sFrameCount == frames)
            continue;
        frames = Quodle::QuodleAppBase::sFrameCount;
        const auto now = app.mRender->LastShown();
        const double gap = std::chrono::duration<double, std::milli>(now - last).count();
        const double work = ThreadMs() - lastWork;
        last = now;
        lastWork += work;
        measured.longest = std::max(measured.longest, gap);
        measured.longestWork = std::max(measured.longestWork, work);
        if (measured.change == 0 && CurrentLevel(app) != landing) {
            measured.change = gap;
            measured.changeWork = work;
        }
    }
    waitpid(clicked, nullptr, 0);
    const Level_Board* study = CurrentLevel(app);
    return study && study->GetName() == "Study" ? measured : Frames { -3 };
}

// A launch in a process of its own, whose answer comes back through a pipe.
Frames FreshLaunch(bool vsync)
{
    int ends[2];
    if (pipe(ends) != 0)
        return { -1 };
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const Frames measured = Launch(vsync);
        AppShutdown();
        const ssize_t written = write(ends[1], &measured, sizeof measured);
        // The parent's temporary folders stay: no destructor of the copied process runs.
        _exit(written == sizeof measured ? 0 : 1);
    }
    close(ends[1]);
    Frames measured { -1 };
    if (child < 0 || read(ends[0], &measured, sizeof measured) != sizeof measured)
        measured = { -1 };
    close(ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return measured;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_FirstLevelChangeByClick(benchmark::State& state)
{
    const bool vsync = state.range(0) != 0;
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run it under xvfb-run -s \"-screen 0 1024x768x24\"");
        return;
    }
    if (!bench::Demo().Valid()) {
        state.SkipWithError("the demo's properties were not found");
        return;
    }
    std::vector<double> longest;
    std::vector<double> change;
    std::vector<double> longestWork;
    std::vector<double> changeWork;
    for (auto _ : state) {
        const Frames frames = FreshLaunch(vsync);
        if (frames.longest < 0) {
            state.SkipWithError(frames.longest == -1 ? "the game did not start"
                    : frames.longest == -2           ? "the landing was not reached"
                                                     : "the click did not take the player into the study");
            return;
        }
        longest.push_back(frames.longest);
        change.push_back(frames.change);
        longestWork.push_back(frames.longestWork);
        changeWork.push_back(frames.changeWork);
    }
    state.counters["min_ms"] = *std::min_element(longest.begin(), longest.end());
    state.counters["median_ms"] = Median(longest);
    state.counters["max_ms"] = *std::max_element(longest.begin(), longest.end());
    state.counters["change_median_ms"] = Median(change);
    state.counters["work_median_ms"] = Median(longestWork);
    state.counters["change_work_median_ms"] = Median(changeWork);
}
BENCHMARK(BM_FirstLevelChangeByClick)
    ->ArgName("vsync")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kLaunches)
    ->Unit(benchmark::kMillisecond);

} // namespace

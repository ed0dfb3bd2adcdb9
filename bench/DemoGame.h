#pragma once

// What benchmarks that play the demo share: a copy of the demo's built data folder with the silent
// sound device and vertical sync off (or on, as the demo ships), the player's folders beside it, and
// the game started on it.

#include "support/TempDir.h"

#include "AppMain.h"
#include "Game/Game_Board.h"
#include "GameApp.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

// The player's files, and the single-instance channel, away from any game that runs; set before
// each start, as another benchmark of the run may have pointed them elsewhere.
inline void UsePlayerFolders(const std::filesystem::path& user)
{
    setenv("XDG_DATA_HOME", user.string().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", user.string().c_str(), 1);
}

// Made once for the whole run.
class DemoData {
public:
    DemoData()
    {
        namespace fs = std::filesystem;
        const fs::path data = mDir / "data";
        fs::copy(KORVANE_DEMO_DATA, data, fs::copy_options::recursive);
        std::ifstream in(fs::path(KORVANE_DEMO_SOURCE) / "data" / "properties" / "properties.xml");
        std::stringstream text;
        text << in.rdbuf();
        mProps = text.str();
        mPropsAt = mProps.find("<Props>");
        mDataWord = "-ard=" + data.string();
        mValid = mPropsAt != std::string::npos;
        UseVSync(false);
        UseFolders();
    }

    void UseFolders() { UsePlayerFolders(mDir / "user"); }

    // Vertical sync as the demo ships it (on) or off, from the game's next start; the sound device
    // is the silent one, or the one the demo asks for when not silent.
    void UseVSync(bool on, bool silent = true)
    {
        if (!mValid)
            return;
        std::string props = mProps;
        props.insert(mPropsAt + 7,
            std::string(on ? "" : R"(<Render.VSync bool="0"/>)")
                + (silent ? R"(<NoSoundNeeded bool="1"/>)" : ""));
        mDir.write("data/_datadirs/properties/!properties.xml", props);
    }

    std::string& DataWord() { return mDataWord; }
    bool Valid() const { return mValid; }

private:
    testing_support::TempDir mDir;
    std::string mProps;
    std::size_t mPropsAt = std::string::npos;
    std::string mDataWord;
    bool mValid = false;
};

inline DemoData& Demo()
{
    static DemoData data;
    return data;
}

// Runs the main loop until done() holds (true) or the loop ends or the time is up (false).
template <typename Done> bool StepUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (AppLoopStep() != 0)
            return false;
        if (done())
            return true;
    }
    return false;
}

// The frames drawn since a count taken before (the count runs on from one start to the next).
inline std::uint32_t FramesSince(std::uint32_t before)
{
    return Quodle::QuodleAppBase::sFrameCount - before;
}

// Calls the game's start-up on the demo, vertical sync on or off, with the silent sound device or
// the demo's own; false when it failed.
inline bool StartDemo(bool vsync = false, bool silent = true)
{
    static std::string program = "korvane";
    Demo().UseFolders();
    Demo().UseVSync(vsync, silent);
    char* argv[] = { program.data(), Demo().DataWord().data(), nullptr };
    return AppStartup(2, argv) == 0;
}

// The game started on the demo, its start-up loading done and the given frames drawn; false when
// it did not start.
inline bool StartDemoGame(std::uint32_t frames = 10, bool vsync = false, bool silent = true)
{
    const std::uint32_t before = Quodle::QuodleAppBase::sFrameCount;
    return StartDemo(vsync, silent) && StepUntil([&] {
        GameApp* app = GameApp::Instance();
        return app && app->mRunningLoadingTasks.load() == 0 && FramesSince(before) >= frames;
    });
}

// The location's board on screen and taking input.
inline bool Playable(GameApp& app)
{
    Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    return app.mGameBoard && manager && manager->HasWidget(app.mGameBoard.get())
        && app.mGameBoard->IsInputFree();
}

} // namespace bench

// The developer's application commands ("cm:level.", "cm:location.", "cm:app."), posted by key
// bindings and the developer console. Nearly every one does nothing unless developer mode is on.

#include "GameApp.h"

#include "Game/Game_Board.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/ListWidget.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/gui/GuiRes.h"
#include "vorn/_zeth/gui/WidgetFactory.h"
#include "vorn/_zeth/psys/particle_system.h"
#include "vorn/core/Debug.h"
#include "vorn/core/GameCPU.h"

namespace {

bool DeveloperMode()
{
    return vorn::gDeveloperMode.load();
}

} // namespace

// Binds each command name to an action through small wrappers that look up the game when the
// command runs and drop the call if what it needs is absent. The wrappers differ in that check:
// onLocation needs a location board, and onBoard needs both developer mode and a game board.
void GameApp::RegisterConsoleCommands(Zeth::GameCPU& cpu)
{
    for (const char* group : { "cm:level.", "cm:location.", "cm:app." })
        cpu.FindCommand(group);

    // The commands act on the game running when they come; with none (a content check asking which
    // names the game answers) they do nothing.
    const auto onApp = [](auto action) {
        // The action is captured by value because the bound command is called long after this
        // function has returned.
        return [action] {
            if (GameApp* app = Instance())
                action(*app);
        };
    };
    const auto onIndex = [](auto action) {
        return [action](int index) {
            if (GameApp* app = Instance())
                action(*app, index);
        };
    };
    // Commands on the location being played; nothing without one.
    const auto onLocation = [](auto action) {
        return [action] {
            GameApp* app = Instance();
            if (app && app->mGameBoard && app->mGameBoard->mLocationBoard)
                action(*app->mGameBoard->mLocationBoard);
        };
    };
    // Developer commands on the game board.
    const auto onBoard = [](auto action) {
        // Developer mode is tested at each call, so switching it takes effect without binding
        // again.
        return [action] {
            GameApp* app = Instance();
            if (DeveloperMode() && app && app->mGameBoard)
                action(*app, *app->mGameBoard);
        };
    };
    // onLocation does not test developer mode itself; autoHint below adds its own test.
    cpu.Bind("cm:level.prev", onLocation([](LocationBoard& location) { location.DevNextLevel(false); }));
    cpu.Bind("cm:level.next", onLocation([](LocationBoard& location) { location.DevNextLevel(true); }));
    // The index counts the location's levels and then its popup levels, as SendObjectCommand
    // explains.
    cpu.Bind("cm:level.jump", onIndex([](GameApp& app, int index) {
        if (DeveloperMode())
            app.SendObjectCommand(index);
    }));
    cpu.Bind("cm:level.showTooltips",
        onBoard([](GameApp& app, Game_Board&) { app.mShowTooltips = !app.mShowTooltips; }));
    cpu.Bind("cm:level.complete", onLocation([](LocationBoard& location) { location.DevResetActiveLevel(); }));
    cpu.Bind("cm:level.showBeltPackItems",
        onBoard([](GameApp&, Game_Board& board) { board.DevToggleBeltPackItems(); }));
    // This and MusicManagerInfo only count up; nothing here brings the counters back to zero.
    cpu.Bind("cm:level.soundInfo", onBoard([](GameApp& app, Game_Board&) { ++app.mSoundInfo; }));
    cpu.Bind("cm:level.openAllContainers",
        onBoard([](GameApp&, Game_Board& board) { board.DevToggleContainers(); }));
    cpu.Bind("cm:location.levels_list", onLocation([](LocationBoard& location) { location.BuildLevelsListText(true); }));
    cpu.Bind("cm:location.fillHint", onApp([](GameApp& app) {
        if (!app.mGameBoard)
            return;
        // Needs only a game board: the check for developer mode is not made here.
        app.mGameBoard->DevFillSkip();
        app.mGameBoard->DevFillHint();
    }));
    cpu.Bind("cm:location.autoHint", onLocation([](LocationBoard& location) {
        if (DeveloperMode())
            location.ToggleAutoHint();
    }));
    cpu.Bind("cm:app.diaryAddAllPages", onBoard([](GameApp&, Game_Board& board) { board.RefreshDiary(); }));
    cpu.Bind("cm:app.MusicManagerInfo", onBoard([](GameApp& app, Game_Board&) { ++app.mMusicInfo; }));

    // The number is the position in the normal and extra lists taken together, and JumpToEntry
    // checks its upper end.
    cpu.Bind("cm:location.start", onIndex([](GameApp& app, int index) {
        if (index >= 0)
            app.JumpToEntry(index);
    }));
    cpu.Bind("cm:location.hideObjects", onApp([](GameApp& app) { app.CycleDebugView(false, true); }));
    cpu.Bind("cm:location.developerInfo", onApp([](GameApp& app) { app.CycleDebugView(true, false); }));
    // Both commands start the location again from freshly read descriptions; reset also clears its
    // saved state first.
    cpu.Bind("cm:location.reload", onApp([](GameApp& app) { app.RestartLocation(false); }));
    cpu.Bind("cm:location.reset", onApp([](GameApp& app) { app.RestartLocation(true); }));

    cpu.Bind("cm:app.quit", onApp([](GameApp& app) { app.Shutdown(); }));
    cpu.Bind("cm:app.assert", [] {
        if (DeveloperMode())
            VORN_ASSERT_AT("GameApp", 270, !vorn::gDeveloperMode, "AssertionFailed" << "  Test" << "\n");
    });
    cpu.Bind("cm:app.ferr", [] {
        if (!DeveloperMode())
            return;
        // The location and the message text are set up before FatalError, which ends the sequence.
        vorn::debug::SetLocation("GameApp", 271);
        vorn::debug::MessageStream() << "FatalError" << "  Test";
        vorn::debug::EndMessage();
        vorn::debug::FatalError("DBG_FERR");
    });
    cpu.Bind("cm:app.console", onApp([](GameApp& app) { app.ShowLocationList(true); }));
    cpu.Bind("cm:app.locations_list", onApp([](GameApp& app) { app.ShowLocationList(true); }));
    cpu.Bind("cm:app.fullscreen", onApp([](GameApp& app) { app.ToggleFullScreen(); }));
    cpu.Bind("cm:app.devmode", onApp([](GameApp& app) { app.ToggleDeveloperMode(); }));
    cpu.Bind("cm:app.switchPSysDraw", [] { Zeth::particle_system::ToggleDraw(); });
    cpu.Bind("cm:app.switchPSysUpdate", [] { Zeth::particle_system::ToggleUpdate(); });
}

// The view goes 0, 1, 2 and back to 0, while the toggle is an independent switch; each command
// uses one of the two.
void GameApp::CycleDebugView(bool advance, bool toggle)
{
    if (advance)
        mDebugView = (mDebugView + 1) % 3;
    if (toggle)
        mDebugToggle = !mDebugToggle;
}

void GameApp::ShowLocationList(bool show)
{
    GameAppShared& shared = *mShared;
    Quodle::WidgetManager& manager = *Quodle::WidgetManager::Instance();
    if (!show) {
        // Hiding only takes the window out of the manager; the list is kept for the next show.
        if (shared.locationListShown && shared.locationList)
            manager.RemoveWidget(shared.locationList.get());
        shared.locationListShown = false;
        return;
    }
    if (shared.locationListShown)
        return;
    // Built on the first show and reused afterwards, so the lines are those of the structure at
    // that time. If the window cannot be made, the shown flag stays false and the next call tries
    // again.
    if (!shared.locationList) {
        vorn::vector<nstd::string> lines;
        // Normal entries come before extra ones, so a row's position, counted from 0, is the index
        // that "cm:location.start" takes.
        for (const vorn::vector<StructureEntry>* entries : { &mSettings->Normal(), &mSettings->Extra() }) {
            for (const StructureEntry& entry : *entries)
                lines.push_back(entry.kind == StructureEntry::kParallax ? "----------" + entry.path : entry.path);
        }
        shared.locationList = MakeDeveloperList("GUI_LOCATION_LIST", lines);
        if (!shared.locationList)
            return;
    }
    manager.AddWidget(shared.locationList.get());
    shared.locationListShown = true;
}

// Turns one number into a level name: with 5 levels and 2 popup levels, 3 is level 3, 6 is popup
// level 1, and 7 is ignored. Popup levels are sent with kind 1.
void GameApp::SendObjectCommand(int index)
{
    const LocationBoard* location = mGameBoard ? mGameBoard->mLocationBoard.get() : nullptr;
    if (!location || index < 0)
        return;
    const auto levels = static_cast<int>(location->levels.size());
    const auto popups = static_cast<int>(location->popupLevels.size());
    ObjectActionEvent command;
    if (index < levels) {
        command.name = location->levels[static_cast<std::size_t>(index)]->GetName();
    } else if (index - levels < popups) {
        command.name = location->popupLevels[static_cast<std::size_t>(index - levels)]->GetName();
        command.kind = 1;
    } else {
        return;
    }
    Zeth::RaiseEvent(command);
}

// Makes a window from a resource prototype and fills the list inside it. Returns null when no
// window can be created, which callers must check.
boost::intrusive_ptr<Quodle::Widget> MakeDeveloperList(const char* prototype, const vorn::vector<nstd::string>& lines)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    Quodle::ResourceManager::BaseRes* record = resources ? resources->LoadedResource(prototype, Zeth::Gui::Res::TypeId()) : nullptr;
    Zeth::Gui::WidgetPtr window = Zeth::Gui::CreateWidget(Zeth::Gui::Res::GetProto(record));
    if (!window)
        return nullptr;
    // The list must be the child with id 0; if that child is absent or of another type, the window
    // is returned without the lines.
    if (auto* list = dynamic_cast<Quodle::ListWidget*>(window->FindWidget(0))) {
        for (const nstd::string& line : lines)
            list->AppendItem(line, false);
    }
    return window;
}

// The developer's application commands ("cm:level.", "cm:location.", "cm:app."), posted by key
// bindings and the developer console. Nearly every one does nothing unless developer mode is on.

#include "GameApp.h"

#include "Game/Game_Board.h"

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

void GameApp::RegisterConsoleCommands(Zeth::GameCPU& cpu)
{
    for (const char* group : { "cm:level.", "cm:location.", "cm:app." })
        cpu.FindCommand(group);

    cpu.Bind("cm:location.start", [this](int index) {
        if (index >= 0)
            JumpToEntry(index);
    });
    cpu.Bind("cm:location.hideObjects", [this] { CycleDebugView(false, true); });
    cpu.Bind("cm:location.developerInfo", [this] { CycleDebugView(true, false); });
    cpu.Bind("cm:location.reload", [this] { RestartLocation(false); });
    cpu.Bind("cm:location.reset", [this] { RestartLocation(true); });

    cpu.Bind("cm:app.quit", [this] { Shutdown(); });
    cpu.Bind("cm:app.assert", [] {
        if (DeveloperMode())
            VORN_ASSERT_AT("GameApp", 270, !vorn::gDeveloperMode, "AssertionFailed" << "  Test" << "\n");
    });
    cpu.Bind("cm:app.ferr", [] {
        if (!DeveloperMode())
            return;
        vorn::debug::SetLocation("GameApp", 271);
        vorn::debug::MessageStream() << "FatalError" << "  Test";
        vorn::debug::EndMessage();
        vorn::debug::FatalError("DBG_FERR");
    });
    cpu.Bind("cm:app.console", [this] { ShowLocationList(true); });
    cpu.Bind("cm:app.locations_list", [this] { ShowLocationList(true); });
    cpu.Bind("cm:app.fullscreen", [this] { ToggleFullScreen(); });
    cpu.Bind("cm:app.devmode", [this] { ToggleDeveloperMode(); });
    cpu.Bind("cm:app.switchPSysDraw", [] { Zeth::particle_system::ToggleDraw(); });
    cpu.Bind("cm:app.switchPSysUpdate", [] { Zeth::particle_system::ToggleUpdate(); });
}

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
        if (shared.locationListShown && shared.locationList)
            manager.RemoveWidget(shared.locationList.get());
        shared.locationListShown = false;
        return;
    }
    if (shared.locationListShown)
        return;
    if (!shared.locationList) {
        Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
        Quodle::ResourceManager::BaseRes* record
            = resources->LoadedResource("GUI_LOCATION_LIST", Zeth::Gui::Res::TypeId());
        Zeth::Gui::WidgetPtr window = Zeth::Gui::CreateWidget(Zeth::Gui::Res::GetProto(record));
        if (!window)
            return;
        if (auto* list = dynamic_cast<Quodle::ListWidget*>(window->FindWidget(0))) {
            for (const vorn::vector<StructureEntry>* entries : { &mSettings->Normal(), &mSettings->Extra() }) {
                for (const StructureEntry& entry : *entries)
                    list->AppendItem(entry.kind == StructureEntry::kParallax ? "----------" + entry.path : entry.path, false);
            }
        }
        shared.locationList = window;
    }
    manager.AddWidget(shared.locationList.get());
    shared.locationListShown = true;
}

#include "tools/check/NameCheck.h"

#include "tools/check/Findings.h"

#include "Game/Gui_Board.h"
#include "GameApp.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/core/AppCommand.h"
#include "vorn/core/GameCPU.h"
#include "vorn/core/Generator.h"
#include "vorn/misc/KbdBinds.h"

#include <algorithm>
#include <utility>

namespace content {

namespace {

// The commands raised while it lives. With no command processor alive nothing else hears them,
// so running a binding's action only says what it raises.
class RaisedCommands final : public Zeth::Subscriber<vorn::AppCommand> {
public:
    RaisedCommands() { Zeth::Generator<vorn::AppCommand>::Connect(this); }

    void OnEvent(vorn::AppCommand& command) override { texts.emplace_back(command.command.c_str()); }

    std::vector<std::string> texts;
};

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

void CheckKeyBindings(const vorn::KbdBinds& bindings, const std::string& propertiesFile)
{
    // A binding of both a key and a sequence holds one action.
    std::vector<vorn::KbdBinds::ActionPtr> actions;
    for (const auto& [key, action] : bindings.KeyMap())
        actions.push_back(action);
    for (const auto& [sequence, action] : bindings.SequenceMap()) {
        if (std::find(actions.begin(), actions.end(), action) == actions.end())
            actions.push_back(action);
    }
    // The actions run before the game's commands are registered, so that none of them runs.
    std::vector<std::pair<std::string, std::string>> raised; // binding, command
    for (const vorn::KbdBinds::ActionPtr& action : actions) {
        RaisedCommands commands;
        if (action->Function())
            action->Function()();
        const std::string id = action->Id().c_str();
        for (const std::string& command : commands.texts)
            raised.emplace_back(id.empty() ? "a key binding" : "key binding " + Quoted(id), command);
    }
    Zeth::GameCPU game;
    GameApp::RegisterConsoleCommands(game);
    for (const auto& [binding, command] : raised) {
        if (!game.Handles(command.c_str()))
            Report(propertiesFile, binding + ": the game has no command " + Quoted(command));
    }
}

std::vector<std::string> HudButtons()
{
    std::vector<std::string> ids;
    for (const nstd::string& id : Gui_Board::ButtonIds())
        ids.emplace_back(id.c_str());
    return ids;
}

void CheckHudButtonActions(
    VFS::IOArchive& archive, const std::string& file, const std::vector<std::string>& buttons)
{
    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (archive.IsSection("SetHideGUIButton")) {
            nstd::string id;
            VFS::SerializeAttrib(archive, "id", id);
            if (std::find(buttons.begin(), buttons.end(), id.c_str()) == buttons.end())
                Report(file,
                    "SetHideGUIButton: the heads-up display has no button " + Quoted(id.c_str())
                        + (buttons.empty() ? "" : " (its buttons are " + Listed(buttons) + ")"));
        }
        CheckHudButtonActions(archive, file, buttons);
    }
}

} // namespace content

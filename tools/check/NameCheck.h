#pragma once

// Names that content gives to what the game itself defines: the commands that key bindings raise
// and the heads-up buttons that actions hide and show. A misspelt name does nothing when the game
// runs, so the check says it.

#include <string>
#include <vector>

namespace VFS {
class IOArchive;
}

namespace vorn {
class KbdBinds;
}

namespace content {

// Each binding of the table must raise a command that the game registers; faults go under the
// properties file that made the table.
void CheckKeyBindings(const vorn::KbdBinds& bindings, const std::string& propertiesFile);

// The ids of the heads-up buttons that the game makes from the mounted data.
std::vector<std::string> HudButtons();

// Every "SetHideGUIButton" action of a description file, read whole from the archive's current
// section, must name one of the buttons.
void CheckHudButtonActions(
    VFS::IOArchive& archive, const std::string& file, const std::vector<std::string>& buttons);

} // namespace content

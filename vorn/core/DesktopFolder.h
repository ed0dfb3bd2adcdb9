#pragma once

// The user's desktop folder, where copies that the game makes for the player go.

#include <string>

namespace vorn {

// $XDG_DESKTOP_DIR when it is an absolute path, else the folder that XDG_DESKTOP_DIR names in the
// user's directories file ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), else
// ~/Desktop; empty when there is no home. The file is opened as every file is (fs::OpenFileAt): one
// that is no regular file, or longer than such a file ever is, counts as none.
std::string DesktopFolder();

} // namespace vorn

#pragma once

// The game program on a real X display, driven by the X tools: shared by the end-to-end tests of
// the game and of the bundled demo.

#include "support/GoldenImage.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace game_testing {

// Starts the game on that data folder with the user folder as its XDG data and runtime folder, so
// that games of other tests running at the same time are not taken for a first instance of this
// one; its output goes to outputFile. -1 when it cannot start.
pid_t StartGame(const std::filesystem::path& dataFolder, const std::filesystem::path& userFolder,
    const std::string& outputFile);

// Runs an X tool to its end (at most 30 s).
void RunTool(const std::vector<std::string>& words);

// The whole screen, through that file; false when it could not be taken.
bool ScreenShot(const std::string& file, testing_support::Picture& picture);

} // namespace game_testing

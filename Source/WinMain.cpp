// The program's entry: "--help" answers with the usage, a start without a display says so, and
// otherwise the command line becomes the game's word list and the game runs.

#include "AppMain.h"
#include "CommandLine.h"
#include "StartupFailure.h"

#include "compat/win32/WinWindow.h"
#include "vorn/core/Format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kUsage = R"(Usage: korvane [-ard=FOLDER] [-nosound] [-l10n:LANGUAGE]

Plays Korvane on the game data of a folder: "_datapaks" holds its archives, "_datadirs" its
loose files, which win over the archives' files of the same name.

  -ard=FOLDER      the data folder; without it, the program's own folder; -ard=cwd takes the
                   current folder
  -nosound         plays without sound and music
  -l10n:LANGUAGE   the language of the texts, one that the properties file lists
  -h, --help       shows this text

A second start while the game runs brings the running game forward and ends.

Players, saves, settings, the log ("korvane.log"), "error_list.txt" and "crash.txt" are kept in
$XDG_DATA_HOME/korvane (else ~/.local/share/korvane).

Exit codes: 0 after this text or a second start; 1 after the game ended normally; 3 when the
start failed (the reason is written on standard error and shown in a box) or an error box ended
the game.
)";

bool AsksForUsage(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

// Without a display the game's window would open nowhere and the game would run unseen. A
// driver without a display named in the environment (the tests' offscreen one) is taken as asked.
nstd::string MissingDisplay()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return nstd::string();
    if (compat::EnsureVideo() && !compat::IsHeadless())
        return nstd::string();
    const char* display = std::getenv("DISPLAY");
    if (!display && !std::getenv("WAYLAND_DISPLAY"))
        return "There is no display to show the game on: neither DISPLAY nor WAYLAND_DISPLAY is set.";
    return vorn::Format(
        "The display \"%s\" cannot be opened.", display ? display : std::getenv("WAYLAND_DISPLAY"));
}

} // namespace

int main(int argc, char** argv)
{
    if (AsksForUsage(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (const nstd::string missing = MissingDisplay(); !missing.empty()) {
        WriteStartupFailureLine(missing);
        return kStartupFailed;
    }
    CommandLine line(JoinArguments(argc, argv).c_str());
    return AppMain(line.count, line.words);
}

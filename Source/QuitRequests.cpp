#include "QuitRequests.h"

#include "vorn/thread/LoadStop.h"

#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

std::atomic<int> gSignals { 0 };
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

void (*gSaveOnDisplayLost)() = nullptr;

void OnQuitSignal(int signal)
{
    if (gSignals.fetch_add(1) == 0) {
        // Whatever is being loaded stops now, so that the main loop's next turn, which quits and
        // saves, does not wait for it. The flag is a lock-free atomic word.
        vorn::thread::RequestLoadStop();
        return;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void SetQuitSignalHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// The display library ends the process when this returns; a save that itself touches the
// broken display comes back here and ends it at once.
int OnDisplayIoError(Display*)
{
    static bool saving = false;
    if (!saving && gSaveOnDisplayLost) {
        saving = true;
        gSaveOnDisplayLost();
    }
    std::_Exit(1);
}

} // namespace

void InstallQuitSignals()
{
    gSignals = 0;
    SetQuitSignalHandler(&OnQuitSignal);
}

void RemoveQuitSignals()
{
    SetQuitSignalHandler(SIG_DFL);
}

bool QuitSignalled()
{
    return gSignals.load() > 0;
}

void OnDisplayLost(void (*save)())
{
    gSaveOnDisplayLost = save;
    XSetIOErrorHandler(save ? &OnDisplayIoError : nullptr);
}

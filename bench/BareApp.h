#pragma once

// An application with the game's main loop and nothing of a game around it: no start-up work, no
// loading thread's work, no error boxes, and no hand-over to a game already running (it is measured
// beside running games and tests).

#include "vorn/_quodle/app/QuodleAppBase.h"

namespace bench {

class BareApp : public Quodle::QuodleAppBase {
public:
    ~BareApp() override { WaitForLoadingThread(); }
    void StartAfterLoading() override { }
    void ShowError(const nstd::string&) override { }
    void RequestQuit() override { }
    void LoadingThreadProc() override { }
    bool BeginStartup(int, char**) override { return true; }
    void BroadcastAndExit() override { }
};

} // namespace bench

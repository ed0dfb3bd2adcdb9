#pragma once

// An application object without window or device that records the content errors, quit
// requests and hand-overs from the title screen that the game asks of it.

#include "vorn/_quodle/app/QuodleAppBase.h"

#include <string>
#include <vector>

namespace game_testing {

class TestGameApp : public Quodle::QuodleAppBase {
public:
    void StartAfterLoading() override { ++handovers; }
    void ShowError(const nstd::string& text) override { errors.emplace_back(text.c_str()); }
    void RequestQuit() override { ++quitRequests; }
    void LoadingThreadProc() override { }
    bool BeginStartup(int, char**) override { return true; }

    std::vector<std::string> errors;
    int quitRequests = 0;
    int handovers = 0;
};

} // namespace game_testing

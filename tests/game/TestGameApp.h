#pragma once

// An application object without window or device that records the content errors and quit
// requests the game reports through it.

#include "vorn/_quodle/app/QuodleAppBase.h"

#include <string>
#include <vector>

namespace game_testing {

class TestGameApp : public Quodle::QuodleAppBase {
public:
    void StartAfterLoading() override { }
    void ShowError(const nstd::string& text) override { errors.emplace_back(text.c_str()); }
    void RequestQuit() override { ++quitRequests; }
    void LoadingThreadProc() override { }
    bool BeginStartup(int, char**) override { return true; }

    std::vector<std::string> errors;
    int quitRequests = 0;
};

} // namespace game_testing

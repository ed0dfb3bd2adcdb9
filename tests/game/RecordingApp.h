#pragma once

// An application object that records what the game's parts ask of it, and the application
// properties a test sets, both for the test's lifetime.

#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_zeth/serial/AppProps.h"

#include <string>
#include <vector>

namespace game_testing {

class RecordingApp : public Quodle::QuodleAppBase {
public:
    void StartAfterLoading() override { ++handovers; }
    void ShowError(const nstd::string& text) override { errors.push_back(text.c_str()); }
    void RequestQuit() override { ++quits; }
    void LoadingThreadProc() override { }
    bool BeginStartup(int, char**) override { return true; }

    std::vector<std::string> errors;
    int quits = 0;
    int handovers = 0;
};

class ScopedProps {
public:
    ScopedProps() { vorn::AppProps::Create(); }
    ~ScopedProps() { vorn::AppProps::Destroy(); }
    ScopedProps(const ScopedProps&) = delete;
    ScopedProps& operator=(const ScopedProps&) = delete;

    template <class T> void Set(const char* name, const T& value) { vorn::AppProps::Instance()->Props()[name] = value; }
};

} // namespace game_testing

#pragma once

// An application object without window or device, for running the main loop under a test clock.
// It counts the fixed updates and the variable updates it receives.

#include "vorn/_quodle/app/QuodleAppBase.h"

#include <atomic>
#include <functional>
#include <vector>

namespace shell_testing {

class HeadlessApp : public Quodle::QuodleAppBase {
public:
    ~HeadlessApp() override { WaitForLoadingThread(); }

    void StartAfterLoading() override { }
    void ShowError(const nstd::string&) override { }
    void RequestQuit() override { }
    void LoadingThreadProc() override
    {
        if (mLoadingBody)
            mLoadingBody();
    }
    bool BeginStartup(int, char**) override { return true; }
    void LoadingThreadCompleted() override
    {
        ++mCompletions;
        QuodleAppBase::LoadingThreadCompleted();
    }
    bool UpdateStep() override
    {
        ++mSteps;
        return QuodleAppBase::UpdateStep();
    }
    void UpdateFrames(float dt) override
    {
        mFrameArgs.push_back(dt);
        QuodleAppBase::UpdateFrames(dt);
    }
    void OnShutdown() override { ++mShutdowns; }
    void HandleCmdLineParam(const char* word) override { mWords.push_back(word); }
    bool PreInit() override { return mPreInitResult; }
    // Test programs running side by side register the same instance message; a later one must
    // not end itself as a second start of the game would.
    void BroadcastAndExit() override { ++mBroadcasts; }

    // Opens the window and the device for a 1024 by 768 game screen, with no command-line words.
    bool Open()
    {
        SetGameScreen({ 0, 0, 1024, 768 });
        char program[] = "game";
        char* argv[] = { program };
        return Init(1, argv);
    }

    int mSteps = 0;
    int mCompletions = 0;
    int mShutdowns = 0;
    int mBroadcasts = 0;
    bool mPreInitResult = true;
    std::vector<float> mFrameArgs;
    std::vector<std::string> mWords;
    std::function<void()> mLoadingBody;
};

} // namespace shell_testing

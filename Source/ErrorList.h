#pragma once

// The errors met during play (missing objects, bad content): each is appended to the run's error
// file and, until the player declines, shown in a box that asks whether to go on showing them.
// Errors may be reported from any thread and anywhere (inside a draw, a load, a call into the
// scripts); their boxes wait for the main loop, which shows them between frames, so that nothing
// that reports waits for the player.

#include "vorn/core/String.h"

#include <atomic>
#include <deque>
#include <mutex>

class ErrorList {
public:
    // The box's answer; anything but OK stops the boxes for the rest of the run.
    using ShowFn = int (*)(const char* text, const char* caption, unsigned flags);

    // An empty path keeps no file.
    explicit ErrorList(const nstd::string& filePath);

    // Writes the error to the file; its box, under the caption, waits for ShowPending.
    void Report(const nstd::string& text, const nstd::string& caption);
    // Main loop, between frames: shows the errors reported since, oldest first.
    void ShowPending();
    // Writes an error that was shown already (an assertion, in its own box) to the file only.
    void Record(const nstd::string& text);

    bool IsShowing() const { return mShowErrors.load(); }

private:
    // The first error of a run starts the file afresh; later ones follow on a line of their own.
    // False when the file did not take it.
    bool Write(const nstd::string& text);

    nstd::string mPath;
    std::mutex mLock;
    std::atomic<bool> mShowErrors { true };
    bool mFirstError = true;
    struct Pending {
        nstd::string text;
        nstd::string caption;
    };
    std::deque<Pending> mPending;
};

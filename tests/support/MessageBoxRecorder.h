#pragma once

#include "vorn/core/Debug.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// Takes the place of the message box while it exists: every box is recorded instead of shown and
// answered with the result the test chose, so that an assertion neither blocks nor ends a test run
// unless the test answers OK or Abort on purpose. The previous hook comes back in the destructor,
// once the boxes still queued are recorded, so that none is left for the next test.
// One recorder at a time; recorders may nest.
class MessageBoxRecorder {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
    };

    // The default answer 0 means "no box appeared": assertions go on, as they do headless.
    explicit MessageBoxRecorder(int result = 0);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void setResult(int result) { mResult = result; }
    // The boxes shown so far, oldest first; the queued ones are shown first, as the main loop
    // would. Read them while no other thread can report.
    const std::vector<Box>& boxes() const;
    void clear();

private:
    static int Show(const char* text, const char* caption, unsigned flags);

    std::atomic<int> mResult;
    std::mutex mLock; // boxes may come from loading threads
    std::vector<Box> mBoxes;
    vorn::debug::MessageBoxFn mPreviousHook;
    MessageBoxRecorder* mPreviousRecorder;
};

} // namespace testing_support

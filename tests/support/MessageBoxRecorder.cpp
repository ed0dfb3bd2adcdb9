/*
 * Installs Show as the message box hook and keeps the former hook and recorder to restore them, so
 * nested recorders must end in reverse order.
 */
#include "support/MessageBoxRecorder.h"

namespace testing_support {

namespace {

// The hook is a plain function, so it finds the recorder through this pointer.
std::atomic<MessageBoxRecorder*> gActive { nullptr };

} // namespace

MessageBoxRecorder::MessageBoxRecorder(int result)
    : mResult(result)
    , mPreviousHook(vorn::debug::MessageBoxHook.exchange(&MessageBoxRecorder::Show))
    , mPreviousRecorder(gActive.exchange(this))
{
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // Emptied while the hook and gActive still point here, so that the queued boxes land in this
    // recorder.
    while (vorn::debug::ShowQueuedReport())
        continue;
    gActive.store(mPreviousRecorder);
    vorn::debug::MessageBoxHook.store(mPreviousHook);
}

const std::vector<MessageBoxRecorder::Box>& MessageBoxRecorder::boxes() const
{
    while (vorn::debug::ShowQueuedReport())
        continue;
    return mBoxes;
}

void MessageBoxRecorder::clear()
{
    // Called before the lock is taken: showing queued boxes enters Show, which locks the same
    // non-recursive mutex.
    boxes();
    std::lock_guard guard(mLock);
    mBoxes.clear();
}

int MessageBoxRecorder::Show(const char* text, const char* caption, unsigned flags)
{
    MessageBoxRecorder* recorder = gActive.load();
    std::lock_guard guard(recorder->mLock);
    recorder->mBoxes.push_back({ text ? text : "", caption ? caption : "", flags });
    return recorder->mResult.load();
}

} // namespace testing_support

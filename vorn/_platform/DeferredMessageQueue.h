#pragma once

// Input and window events that the window procedure hands on to the main loop. The procedure runs
// inside the system's message dispatch, where the application must not act on input yet; the pump
// takes the records out after every waiting message was dispatched. Main thread only.

#include "compat/win32/WinTypes.h"

#include <cstddef>
#include <deque>

namespace Quodle {

struct DeferredMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class DeferredMessageQueue {
public:
    // Appends unless a rule keeps the record out: nothing follows a close, a timer tick does not
    // follow another one, and one colour or display change waits at a time. True when appended.
    bool Push(const DeferredMessage& record);
    // Takes the oldest record; false when none waits.
    bool Pop(DeferredMessage& record);
    void Clear() { mRecords.clear(); }
    std::size_t Size() const { return mRecords.size(); }
    bool Empty() const { return mRecords.empty(); }

private:
    std::deque<DeferredMessage> mRecords;
};

} // namespace Quodle

/*
 * Filters records as they enter and hands them out in order of arrival, so Pop only has to take
 * the front.
 */
#include "vorn/_platform/DeferredMessageQueue.h"

#include "compat/win32/WinMessage.h"

#include <algorithm>

namespace Quodle {

namespace {

bool IsSystemChange(UINT message)
{
    return message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE;
}

} // namespace

bool DeferredMessageQueue::Push(const DeferredMessage& record)
{
    auto waiting = [this](auto test) {
        return std::any_of(
            mRecords.begin(), mRecords.end(), [&](const DeferredMessage& r) { return test(r.message); });
    };
    if (waiting([](UINT m) { return m == WM_CLOSE; }))
        return false;
    // Only the newest record is compared: timer, key, timer keeps all three.
    if (record.message == WM_TIMER && !mRecords.empty() && mRecords.back().message == WM_TIMER)
        return false;
    // Either kind blocks the other, so a waiting colour change also keeps out a display change.
    if (IsSystemChange(record.message) && waiting(IsSystemChange))
        return false;
    mRecords.push_back(record);
    return true;
}

bool DeferredMessageQueue::Pop(DeferredMessage& record)
{
    if (mRecords.empty())
        return false;
    record = mRecords.front();
    mRecords.pop_front();
    return true;
}

} // namespace Quodle

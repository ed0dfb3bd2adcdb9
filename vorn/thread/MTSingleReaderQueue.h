#pragma once

// A queue that any number of threads push into and one thread reads, without a lock: writers link
// their items in front of a shared list by compare-exchange, and the reader takes the whole shared
// list over whenever its own list runs empty. Items come out newest first within each batch taken
// over. The items carry their own link, so queueing costs no allocation.

#include <atomic>

namespace vorn::collections {

namespace _ {

class MTSingleReaderQueueBase {
public:
    struct ItemBase {
        ItemBase* mNext = nullptr;
    };

protected:
    MTSingleReaderQueueBase() = default;
    MTSingleReaderQueueBase(const MTSingleReaderQueueBase&) = delete;
    MTSingleReaderQueueBase& operator=(const MTSingleReaderQueueBase&) = delete;

    // Any thread.
    void PushItem(ItemBase* item);
    // The reading thread only; null when nothing is queued.
    ItemBase* PopItem();

private:
    ItemBase* mReaderHead = nullptr;
    std::atomic<ItemBase*> mSharedHead { nullptr };
};

} // namespace _

// T derives from MTSingleReaderQueueBase::ItemBase.
template <class T> class MTSingleReaderQueue : private _::MTSingleReaderQueueBase {
public:
    using ItemBase = _::MTSingleReaderQueueBase::ItemBase;

    void Push(T* item) { PushItem(item); }
    T* Pop() { return static_cast<T*>(PopItem()); }
};

} // namespace vorn::collections

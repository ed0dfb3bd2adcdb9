#include "vorn/thread/MTSingleReaderQueue.h"

namespace vorn::collections::_ {

void MTSingleReaderQueueBase::PushItem(ItemBase* item)
{
    ItemBase* head = mSharedHead.load();
    do {
        item->mNext = head;
    } while (!mSharedHead.compare_exchange_weak(head, item));
}

MTSingleReaderQueueBase::ItemBase* MTSingleReaderQueueBase::PopItem()
{
    // The reader takes the shared list whole, so no item it holds can come back under a writer's
    // feet: there is no ABA case to guard against.
    if (!mReaderHead)
        mReaderHead = mSharedHead.exchange(nullptr);
    ItemBase* item = mReaderHead;
    if (item) {
        mReaderHead = item->mNext;
        item->mNext = nullptr;
    }
    return item;
}

} // namespace vorn::collections::_

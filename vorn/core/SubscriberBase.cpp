#include "vorn/core/SubscriberBase.h"

#include "vorn/core/GeneratorBase.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace Zeth {

SubscriberBase::~SubscriberBase()
{
    DisconnectAll();
}

SubscriberSlot* SubscriberBase::Connect(GeneratorBase* generator, std::int32_t priority)
{
    std::lock_guard<vorn::thread::AsymmetricLock> lock(SubscriberSlot::BusLock());
    SubscriberSlot* slot = mInlineSlot.IsFree() ? &mInlineSlot : SubscriberSlot::Alloc();
    slot->Init(this, generator, priority);
    return slot;
}

void SubscriberBase::Disconnect(SubscriberSlot* slot)
{
    std::unique_lock<vorn::thread::AsymmetricLock> lock(SubscriberSlot::BusLock());
    if (slot->Subscriber() != this)
        return;
    GeneratorBase* generator = slot->Generator();
    generator->ForgetInDeliveries(slot);
    slot->UnlinkAll();
    // Unlinked, the slot is served no more; a handler already entered on another thread must return
    // before the caller may destroy this subscriber. Handlers may run for a while, and each look
    // costs this thread the bus lock, so the looks grow sparser.
    for (auto pause = std::chrono::microseconds(0); generator->IsServedElsewhere(slot);) {
        lock.unlock();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2 + std::chrono::microseconds(20), std::chrono::microseconds(1000));
        lock.lock();
    }
    if (slot != &mInlineSlot)
        SubscriberSlot::Free(slot);
}

void SubscriberBase::DisconnectAll()
{
    for (;;) {
        SubscriberSlot* slot;
        {
            std::lock_guard<vorn::thread::AsymmetricLock> lock(SubscriberSlot::BusLock());
            if (mSlots.IsSelfLinked())
                return;
            slot = mSlots.Prev()->Owner();
        }
        Disconnect(slot);
    }
}

bool SubscriberBase::IsConnected() const
{
    std::lock_guard<vorn::thread::AsymmetricLock> lock(SubscriberSlot::BusLock());
    return !mSlots.IsSelfLinked();
}

} // namespace Zeth

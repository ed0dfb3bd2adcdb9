#include "vorn/core/SubscriberSlot.h"

#include "vorn/core/BlockPool.h"
#include "vorn/core/SubscriberBase.h"

#include <new>

namespace Zeth {

void SubscriberSlot::Init(SubscriberBase* subscriber, GeneratorBase* generator, std::int32_t priority)
{
    mSubscriber = subscriber;
    mGenerator = generator;
    mPriority = priority;
    static_cast<SubscriberLink*>(this)->LinkBefore(&subscriber->mSlots);
}

void SubscriberSlot::UnlinkAll()
{
    static_cast<GeneratorLink*>(this)->Unlink();
    static_cast<SubscriberLink*>(this)->Unlink();
    mGenerator = nullptr;
    mSubscriber = nullptr;
}

SubscriberSlot* SubscriberSlot::Alloc()
{
    return new (Pool().Alloc()) SubscriberSlot;
}

void SubscriberSlot::Free(SubscriberSlot* slot)
{
    slot->~SubscriberSlot();
    Pool().Free(slot);
}

BlockPool& SubscriberSlot::Pool()
{
    static BlockPool pool(sizeof(SubscriberSlot), kSlotsPerBlock, "!SubscriberSlots");
    return pool;
}

namespace {

// Made by a static initialiser at the latest, on the main thread, like every block pool: the
// chain of pools is not meant for threads.
BlockPool& gSlotPool = SubscriberSlot::Pool();

} // namespace

} // namespace Zeth

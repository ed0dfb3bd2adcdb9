#pragma once

// One connection between a generator and a subscriber of the event bus. A connected slot sits in
// its subscriber's list and in exactly one list of its generator's side: the generator's own list,
// or the to-visit or held list of a delivery that runs. Slots beyond each subscriber's first come
// from one block pool.
//
// Subscribers on loading threads connect and disconnect while the main thread raises, so every
// list of the bus (and the pool) is touched only under the bus lock. The lock is never held while
// a handler runs, and while no other thread uses the bus it costs the raising main thread no
// atomic instruction.

#include "vorn/core/DLinked.h"
#include "vorn/thread/AsymmetricLock.h"

#include <cstdint>

class BlockPool;

namespace Zeth {

class GeneratorBase;
class SubscriberBase;
class SubscriberSlot;

using GeneratorLink = DLinked<SubscriberSlot, 0>;
using SubscriberLink = DLinked<SubscriberSlot, 1>;

class SubscriberSlot : public GeneratorLink, public SubscriberLink {
public:
    static constexpr std::size_t kSlotsPerBlock = 256;

    SubscriberSlot() = default;
    SubscriberSlot(const SubscriberSlot&) = delete;
    SubscriberSlot& operator=(const SubscriberSlot&) = delete;

    // Fills the slot and appends it to the subscriber's list. Bus lock held.
    void Init(SubscriberBase* subscriber, GeneratorBase* generator, std::int32_t priority);
    // Leaves every list and becomes free. Bus lock held.
    void UnlinkAll();

    bool IsFree() const { return mSubscriber == nullptr; }
    GeneratorBase* Generator() const { return mGenerator; }
    SubscriberBase* Subscriber() const { return mSubscriber; }
    std::int32_t Priority() const { return mPriority; }

    // A free, self-linked slot from the pool "!SubscriberSlots", and back. Bus lock held.
    static SubscriberSlot* Alloc();
    static void Free(SubscriberSlot* slot);

    static vorn::thread::AsymmetricLock& BusLock() { return sBusLock; }
    // Created before the first generator, so that it is destroyed after the last one.
    static BlockPool& Pool();

private:
    static constinit inline vorn::thread::AsymmetricLock sBusLock;

    GeneratorBase* mGenerator = nullptr;
    SubscriberBase* mSubscriber = nullptr;
    std::int32_t mPriority = 0;
};

} // namespace Zeth

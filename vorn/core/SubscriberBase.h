#pragma once

// Base of every Subscriber<E>. The first connection of a subscriber uses a slot inside the object
// and costs no allocation; further ones come from the slot pool. A subscriber disconnects itself
// when it is destroyed.
//
// Disconnecting on one thread while another thread's delivery is inside this subscriber's handler
// waits until that handler returns, so a subscriber may be destroyed on a loading thread while the
// main thread raises. A handler must therefore not wait for a thread that may be disconnecting it.

#include "vorn/core/SubscriberSlot.h"

#include <cstdint>

namespace Zeth {

class GeneratorBase;

class SubscriberBase {
public:
    SubscriberBase() = default;
    // A copy starts with no connections.
    SubscriberBase(const SubscriberBase&) { }
    SubscriberBase& operator=(const SubscriberBase&) { return *this; }
    virtual ~SubscriberBase();

    // Takes a slot (the inline one when free) and fills it; the generator links it in
    // (GeneratorBase::Subscribe).
    virtual SubscriberSlot* Connect(GeneratorBase* generator, std::int32_t priority);
    // Ends one connection; nothing when the slot is no longer this subscriber's.
    virtual void Disconnect(SubscriberSlot* slot);
    // Newest connection first.
    void DisconnectAll();

    bool IsConnected() const;

private:
    friend class SubscriberSlot;

    SubscriberSlot mInlineSlot;
    SubscriberLink mSlots;
};

} // namespace Zeth

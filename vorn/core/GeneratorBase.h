#pragma once

// Base of every Generator<E>: the list of connected slots, in ascending priority, and the chain of
// deliveries that run on it. A delivery serves the slots from the highest priority down, and among
// equal priorities (the engine always connects with 0) in the order they connected.
//
// Deliveries may nest: a handler may raise the same event again, and connect or disconnect any
// subscriber, on this generator or another. A raise reaches every connected slot exactly once,
// the slots that the outer deliveries have still to visit included; slots connected during a
// delivery are served from the next raise after the outermost delivery ends.

#include "vorn/core/SubscriberSlot.h"

#include <cstdint>

namespace Zeth {

class SubscriberBase;

class GeneratorBase {
public:
    // What a delivery does with each subscriber.
    class Predicate {
    public:
        virtual void operator()(SubscriberBase* subscriber) = 0;

    protected:
        ~Predicate() = default;
    };

    GeneratorBase();
    // A copy starts with no subscribers.
    GeneratorBase(const GeneratorBase&);
    GeneratorBase& operator=(const GeneratorBase&) { return *this; }
    ~GeneratorBase();

    // Connects the subscriber (through its Connect) and returns the slot.
    SubscriberSlot* Subscribe(SubscriberBase* subscriber, std::int32_t priority);
    // Highest priority end first.
    void DisconnectAll();

    bool HasSubscribers() const;

protected:
    // Calls the predicate with every subscriber once. Raising is a main-thread operation.
    void Dispatch(Predicate& predicate);

private:
    friend class SubscriberBase;
    struct Delivery;

    // Both with the bus lock held.
    void InsertByPriority(SubscriberSlot* slot);
    bool IsServedElsewhere(const SubscriberSlot* slot) const;

    Delivery* mCurrent = nullptr;
    GeneratorLink mSlots;
};

} // namespace Zeth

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
#include "vorn/thread/VornThread.h"

#include <cstdint>
#include <utility>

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

protected:
    // Whether a raise now has anyone to serve: a connected slot, or an outer delivery of this
    // generator with slots still to visit. Most loop events have no subscriber; asking here,
    // in code all generators share, spares such a raise the delivery's own code.
    bool HasListeners();
    // Calls the predicate (a Predicate, or any callable taking the subscriber) with every
    // subscriber once. Raising is a main-thread operation.
    template <class P> void Dispatch(P& predicate);

private:
    friend class SubscriberBase;
    using BusGuard = vorn::thread::AsymmetricLock::Guard;

    // One running Dispatch, on the raiser's stack. Its lists are reached from other threads
    // through the generator, under the bus lock, like the generator's own.
    //
    // A pass takes every slot of its source into the to-visit list and serves them from the end,
    // putting each served slot back in front of the source, so the source ends in the order it
    // had. As long as nothing else looks at the two lists, the pass leaves the slots where they
    // are and walks a cursor instead: the source's members up to the cursor are the ones still
    // to visit, those behind it the ones served. Materialize makes the lists real when a nested
    // raise or a DisconnectAll needs them.
    struct Delivery {
        Delivery(GeneratorBase& generator, BusGuard& guard)
            : generator(generator)
            , guard(guard)
            , outer(std::exchange(generator.mCurrent, this))
            , thread(vorn::thread::CurrentThreadTag())
        {
            if (outer)
                outer->Materialize();
        }
        // Ends the delivery, also when a handler threw. Usually there is nothing to put back.
        ~Delivery()
        {
            if (!guard.owns_lock())
                guard.lock();
            serving = nullptr;
            if (toVisit.IsSelfLinked() && held.IsSelfLinked())
                generator.mCurrent = outer;
            else
                Finish();
        }

        void BeginPass(GeneratorLink* from)
        {
            source = from;
            cursor = from->Prev();
        }
        // The subscriber of the highest slot still to visit; null at the end of the pass.
        SubscriberBase* TakeNext()
        {
            GeneratorLink* link;
            if (cursor) {
                if (cursor == source)
                    return nullptr;
                link = cursor;
                cursor = cursor->Prev();
            } else {
                if (toVisit.IsSelfLinked())
                    return nullptr;
                link = toVisit.Prev();
                GeneratorLink::PushFront(source, link);
            }
            serving = link->Owner();
            return serving->Subscriber();
        }
        void Materialize();
        void Finish();
        // The slot leaves its list: a cursor on it moves to the next one to visit.
        void Forget(const SubscriberSlot* slot)
        {
            if (cursor == slot)
                cursor = cursor->Prev();
        }

        GeneratorBase& generator;
        BusGuard& guard;
        Delivery* outer;
        const void* thread;
        GeneratorLink* source = &generator.mSlots;
        // Last slot still to visit while the to-visit list is kept implicit (the source itself
        // when none is left); null once the list is real.
        GeneratorLink* cursor = nullptr;
        GeneratorLink toVisit;
        GeneratorLink held;
        // The slot whose handler runs now (with the lock released), null between handlers.
        const SubscriberSlot* serving = nullptr;
    };

    // All with the bus lock held.
    void InsertByPriority(SubscriberSlot* slot);
    bool IsServedElsewhere(const SubscriberSlot* slot) const;
    void ForgetInDeliveries(const SubscriberSlot* slot);

    Delivery* mCurrent = nullptr;
    GeneratorLink mSlots;
};

template <class P> void GeneratorBase::Dispatch(P& predicate)
{
    BusGuard guard(SubscriberSlot::BusLock());
    Delivery frame(*this, guard);
    // This generator's slots first, then what each outer delivery has still to visit.
    for (Delivery* owner = &frame; owner; owner = owner->outer) {
        frame.BeginPass(owner == &frame ? &mSlots : &owner->toVisit);
        while (SubscriberBase* subscriber = frame.TakeNext()) {
            guard.unlock();
            predicate(subscriber);
            guard.lock();
            frame.serving = nullptr;
        }
    }
}

} // namespace Zeth

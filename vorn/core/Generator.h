#pragma once

// The typed event bus: Generator<E> hands events of type E to every connected Subscriber<E>.
// As a rule there is one generator per event type, reached through Instance and raised with
// RaiseEvent; objects may also embed generators of their own and raise them with Emit.
//
// Raising allocates nothing: the delivery and the event copy live on the raiser's stack.

#include "vorn/core/GeneratorBase.h"
#include "vorn/core/Subscriber.h"

#include <cstdint>

namespace Zeth {

template <class E> class Generator : public GeneratorBase {
public:
    // Holds the one copy of the event that all handlers of a raise share.
    class Predicate final : public GeneratorBase::Predicate {
    public:
        explicit Predicate(const E& event)
            : mEvent(event)
        {
        }
        void operator()(SubscriberBase* subscriber) override
        {
            static_cast<Subscriber<E>*>(subscriber)->OnEvent(mEvent);
        }

        E mEvent;
    };

    // Created on first use; at exit it disconnects whoever is still connected.
    static Generator& Instance()
    {
        static Generator instance;
        return instance;
    }

    static SubscriberSlot* Connect(Subscriber<E>* subscriber) { return Instance().Subscribe(subscriber, 0); }
    static E Raise(const E& event) { return Instance().Emit(event); }

    // Only subscribers of E can connect to a generator of E.
    SubscriberSlot* Subscribe(Subscriber<E>* subscriber, std::int32_t priority = 0)
    {
        return GeneratorBase::Subscribe(subscriber, priority);
    }

    // Delivers a copy of the event and returns it as the handlers left it.
    E Emit(const E& event)
    {
        if (!HasListeners())
            return event;
        Predicate predicate(event);
        Dispatch(predicate);
        return predicate.mEvent;
    }
};

template <class E> E RaiseEvent(const E& event)
{
    return Generator<E>::Raise(event);
}

} // namespace Zeth

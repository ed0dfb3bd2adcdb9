#pragma once

// A receiver of events of type E. A class may derive from several Subscriber<E> for different E;
// each base has its own connections.

#include "vorn/core/SubscriberBase.h"

namespace Zeth {

template <class E> class Subscriber : public SubscriberBase {
public:
    // Every handler of one raise sees the same event object, in priority order, and the raiser
    // gets it back as the handlers left it.
    virtual void OnEvent(E& event) = 0;
};

} // namespace Zeth

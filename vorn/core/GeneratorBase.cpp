#include "vorn/core/GeneratorBase.h"

#include "vorn/core/SubscriberBase.h"

#include <mutex>
#include <thread>

namespace Zeth {

using BusGuard = std::unique_lock<vorn::thread::SpinLock>;

// One running Dispatch, on the raiser's stack. Its lists are reached from other threads through
// the generator, under the bus lock, like the generator's own.
struct GeneratorBase::Delivery {
    Delivery(GeneratorBase& generator, BusGuard& guard)
        : generator(generator)
        , guard(guard)
        , outer(generator.mCurrent)
        , thread(std::this_thread::get_id())
    {
        generator.mCurrent = this;
    }

    // Ends the delivery, also when a handler threw: what this pass had still to visit goes back in
    // front of its source in the same order, and the slots connected meanwhile are handed to the
    // outer delivery, or linked in when this was the outermost one.
    ~Delivery()
    {
        if (!guard.owns_lock())
            guard.lock();
        serving = nullptr;
        source->Splice(&toVisit);
        toVisit.Unlink();
        generator.mCurrent = outer;
        if (outer) {
            outer->held.Splice(&held);
            held.Unlink();
            return;
        }
        while (!held.IsSelfLinked()) {
            GeneratorLink* oldest = held.Prev();
            oldest->Unlink();
            generator.InsertByPriority(oldest->Owner());
        }
    }

    GeneratorBase& generator;
    BusGuard& guard;
    Delivery* outer;
    std::thread::id thread;
    GeneratorLink* source = &generator.mSlots;
    GeneratorLink toVisit;
    GeneratorLink held;
    // The slot whose handler runs now (with the lock released), null between handlers.
    const SubscriberSlot* serving = nullptr;
};

GeneratorBase::GeneratorBase()
{
    SubscriberSlot::Pool();
}

GeneratorBase::GeneratorBase(const GeneratorBase&)
    : GeneratorBase()
{
}

GeneratorBase::~GeneratorBase()
{
    DisconnectAll();
}

SubscriberSlot* GeneratorBase::Subscribe(SubscriberBase* subscriber, std::int32_t priority)
{
    SubscriberSlot* slot = subscriber->Connect(this, priority);
    std::lock_guard<vorn::thread::SpinLock> lock(SubscriberSlot::BusLock());
    if (mCurrent)
        GeneratorLink::PushFront(&mCurrent->held, slot);
    else
        InsertByPriority(slot);
    return slot;
}

void GeneratorBase::DisconnectAll()
{
    for (;;) {
        SubscriberSlot* slot;
        SubscriberBase* subscriber;
        {
            std::lock_guard<vorn::thread::SpinLock> lock(SubscriberSlot::BusLock());
            if (mSlots.IsSelfLinked())
                return;
            slot = mSlots.Prev()->Owner();
            subscriber = slot->Subscriber();
        }
        subscriber->Disconnect(slot);
    }
}

bool GeneratorBase::HasSubscribers() const
{
    std::lock_guard<vorn::thread::SpinLock> lock(SubscriberSlot::BusLock());
    return !mSlots.IsSelfLinked();
}

void GeneratorBase::InsertByPriority(SubscriberSlot* slot)
{
    GeneratorLink* link = slot;
    const std::int32_t priority = slot->Priority();
    auto priorityOf = [](GeneratorLink* member) { return member->Owner()->Priority(); };

    if (mSlots.IsSelfLinked() || priority <= priorityOf(mSlots.Next())) {
        link->LinkAfter(&mSlots);
    } else if (priority >= priorityOf(mSlots.Prev())) {
        link->LinkBefore(&mSlots);
    } else if (priority <= 0) {
        // Strictly between the first and the last: both scans stop before the sentinel.
        GeneratorLink* member = mSlots.Next()->Next();
        while (priorityOf(member) < priority)
            member = member->Next();
        link->LinkBefore(member);
    } else {
        GeneratorLink* member = mSlots.Prev()->Prev();
        while (priorityOf(member) > priority)
            member = member->Prev();
        link->LinkAfter(member);
    }
}

bool GeneratorBase::IsServedElsewhere(const SubscriberSlot* slot) const
{
    const std::thread::id self = std::this_thread::get_id();
    for (const Delivery* delivery = mCurrent; delivery; delivery = delivery->outer) {
        if (delivery->serving == slot && delivery->thread != self)
            return true;
    }
    return false;
}

void GeneratorBase::Dispatch(Predicate& predicate)
{
    BusGuard guard(SubscriberSlot::BusLock());
    Delivery frame(*this, guard);
    // Serve this generator's slots, then what each outer delivery has still to visit, giving each
    // source its slots back in the order it had them.
    for (Delivery* owner = &frame; owner; owner = owner->outer) {
        frame.source = owner == &frame ? &mSlots : &owner->toVisit;
        frame.toVisit.Swap(frame.source);
        while (!frame.toVisit.IsSelfLinked()) {
            GeneratorLink* link = frame.toVisit.Prev();
            GeneratorLink::PushFront(frame.source, link);
            SubscriberSlot* slot = link->Owner();
            SubscriberBase* subscriber = slot->Subscriber();
            frame.serving = slot;
            guard.unlock();
            predicate(subscriber);
            guard.lock();
            frame.serving = nullptr;
        }
    }
}

} // namespace Zeth

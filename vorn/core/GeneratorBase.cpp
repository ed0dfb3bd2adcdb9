#include "vorn/core/GeneratorBase.h"

#include "vorn/core/SubscriberBase.h"

namespace Zeth {

// What this pass had still to visit (a handler threw) goes back in front of its source in the same
// order, and the slots connected meanwhile are handed to the outer delivery, or linked in when this
// was the outermost one.
void GeneratorBase::Delivery::Finish()
{
    if (!toVisit.IsSelfLinked()) {
        source->Splice(&toVisit);
        toVisit.Unlink();
    }
    generator.mCurrent = outer;
    if (outer) {
        if (!held.IsSelfLinked()) {
            outer->held.Splice(&held);
            held.Unlink();
        }
        return;
    }
    while (!held.IsSelfLinked()) {
        GeneratorLink* oldest = held.Prev();
        oldest->Unlink();
        generator.InsertByPriority(oldest->Owner());
    }
}

void GeneratorBase::Delivery::Materialize()
{
    if (!cursor)
        return;
    for (GeneratorLink* last = cursor; last != source;) {
        GeneratorLink* link = last;
        last = last->Prev();
        GeneratorLink::PushFront(&toVisit, link);
    }
    cursor = nullptr;
}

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
    std::lock_guard<vorn::thread::AsymmetricLock> lock(SubscriberSlot::BusLock());
    if (mCurrent)
        GeneratorLink::PushFront(&mCurrent->held, slot);
    else
        InsertByPriority(slot);
    return slot;
}

bool GeneratorBase::HasListeners()
{
    BusGuard guard(SubscriberSlot::BusLock());
    return !mSlots.IsSelfLinked() || mCurrent;
}

void GeneratorBase::DisconnectAll()
{
    for (;;) {
        SubscriberSlot* slot;
        SubscriberBase* subscriber;
        {
            std::lock_guard<vorn::thread::AsymmetricLock> lock(SubscriberSlot::BusLock());
            // Only the slots in the generator's own list go; those a delivery has still to visit
            // stay with it.
            if (mCurrent)
                mCurrent->Materialize();
            if (mSlots.IsSelfLinked())
                return;
            slot = mSlots.Prev()->Owner();
            subscriber = slot->Subscriber();
        }
        subscriber->Disconnect(slot);
    }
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
    const void* self = vorn::thread::CurrentThreadTag();
    for (const Delivery* delivery = mCurrent; delivery; delivery = delivery->outer) {
        if (delivery->serving == slot && delivery->thread != self)
            return true;
    }
    return false;
}

void GeneratorBase::ForgetInDeliveries(const SubscriberSlot* slot)
{
    for (Delivery* delivery = mCurrent; delivery; delivery = delivery->outer)
        delivery->Forget(slot);
}

} // namespace Zeth

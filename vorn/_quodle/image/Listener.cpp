#include "vorn/_quodle/image/Listener.h"

namespace vorn {

void ListenerBase::AttachTo(ListenerBase** head)
{
    Detach();
    mList = head;
    if (*head == nullptr)
        *head = this;
    else
        LinkBefore((*head)->mNext);
}

void ListenerBase::Detach()
{
    if (mList == nullptr)
        return;
    if (*mList == this) {
        // The head moves on to the next listener; walk cursors in the ring are not listeners.
        ListenerBase* next = mNext;
        while (next != this && !next->IsAttached())
            next = next->mNext;
        *mList = next == this ? nullptr : next;
    }
    Unlink();
    mList = nullptr;
}

void ListenerBase::LinkBefore(ListenerBase* node)
{
    mNext = node;
    mPrev = node->mPrev;
    node->mPrev->mNext = this;
    node->mPrev = this;
}

void ListenerBase::MoveAfter(ListenerBase* node)
{
    Unlink();
    LinkBefore(node->mNext);
}

void ListenerBase::Unlink()
{
    mPrev->mNext = mNext;
    mNext->mPrev = mPrev;
    mPrev = mNext = this;
}

} // namespace vorn

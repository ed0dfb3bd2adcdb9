#pragma once

// Intrusive doubly linked ring. The owning object derives from DLinked<Owner, N> (N tells apart
// several memberships of one owner), so joining a list costs no allocation and a member can leave
// its list in constant time without knowing which list that is. A list is a ring through one
// sentinel link that is not an owner; an empty list and a free link are linked to themselves.
//
// Nothing here is atomic: each list belongs to one structure, which serialises its use.

namespace Zeth {

template <class T, int N = 0> class DLinked {
public:
    DLinked() = default;
    // A copy belongs to no list; assignment keeps the target's own membership.
    DLinked(const DLinked&) { }
    DLinked& operator=(const DLinked&) { return *this; }

    DLinked* Next() const { return mNext; }
    DLinked* Prev() const { return mPrev; }
    // For a sentinel: the list is empty. For a member: it belongs to no list.
    bool IsSelfLinked() const { return mNext == this; }

    // The object that embeds this link; never call it on a sentinel.
    T* Owner() { return static_cast<T*>(this); }

    // Both insert a free link.
    void LinkAfter(DLinked* x)
    {
        mPrev = x;
        mNext = x->mNext;
        x->mNext->mPrev = this;
        x->mNext = this;
    }
    // Given a sentinel, appends to its list.
    void LinkBefore(DLinked* x) { LinkAfter(x->mPrev); }

    // Leaves the ring (harmless for a free link) and returns the former next.
    DLinked* Unlink()
    {
        DLinked* next = mNext;
        mPrev->mNext = mNext;
        mNext->mPrev = mPrev;
        mNext = mPrev = this;
        return next;
    }

    // Takes x out of wherever it is and puts it right before this link.
    void MoveBefore(DLinked* x)
    {
        x->Unlink();
        x->LinkBefore(this);
    }

    // Takes x out of wherever it is and makes it the first member of head's list.
    static void PushFront(DLinked* head, DLinked* x)
    {
        x->Unlink();
        x->LinkAfter(head);
    }

    // Inserts the whole ring that holds x (x first, then onwards to x's previous) right after this
    // link. x must not share a ring with this link. With x a sentinel that is unlinked afterwards,
    // this moves every member of x's list here.
    void Splice(DLinked* x)
    {
        DLinked* last = x->mPrev;
        DLinked* after = mNext;
        mNext = x;
        x->mPrev = this;
        last->mNext = after;
        after->mPrev = last;
    }

    // Exchanges the places of this link and x; with two sentinels, the lists exchange members.
    void Swap(DLinked* x)
    {
        if (x == this)
            return;
        // Moving a whole list into an empty one is the common case: one link takes the other's
        // place directly.
        if (IsSelfLinked()) {
            TakePlaceOf(x);
            return;
        }
        if (x->IsSelfLinked()) {
            x->TakePlaceOf(this);
            return;
        }
        DLinked mark;
        mark.LinkBefore(x);
        x->Unlink();
        x->LinkBefore(this);
        Unlink();
        LinkBefore(&mark);
        mark.Unlink();
    }

private:
    // This free link takes x's place; x is left free.
    void TakePlaceOf(DLinked* x)
    {
        if (x->IsSelfLinked())
            return;
        mNext = x->mNext;
        mPrev = x->mPrev;
        mNext->mPrev = this;
        mPrev->mNext = this;
        x->mNext = x->mPrev = x;
    }

    DLinked* mNext = this;
    DLinked* mPrev = this;
};

} // namespace Zeth

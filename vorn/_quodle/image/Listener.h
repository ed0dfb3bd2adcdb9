#pragma once

// Listener lists without allocation: a listener is itself a node of the ring of listeners of the
// object it listens to, and the object keeps only a pointer to one node (the head). A listener that
// is destroyed leaves its list on its own, and one that detaches while it is being notified does
// not break the walk.
//
// Nothing here locks: the owner of a list serialises its use.

namespace vorn {

class ListenerBase {
public:
    ListenerBase() = default;
    // A copy listens to nothing.
    ListenerBase(const ListenerBase&) { }
    ListenerBase& operator=(const ListenerBase&) { return *this; }
    virtual ~ListenerBase() { Detach(); }

    // Leaves the current list first, then joins the list whose head pointer is given.
    void AttachTo(ListenerBase** head);
    void Detach();
    bool IsAttached() const { return mList != nullptr; }

protected:
    // Calls notify(node) once for every node attached to the list when the walk reaches it. A
    // cursor linked into the ring marks the place, so notify may detach any listener, itself
    // included.
    template <class F> static void Walk(ListenerBase* const* head, F&& notify)
    {
        if (*head == nullptr)
            return;
        ListenerBase end;
        ListenerBase cursor;
        end.LinkBefore(*head);
        for (ListenerBase* node = end.mNext; node != &end; node = cursor.mNext) {
            if (!node->IsAttached()) {
                cursor.MoveAfter(node);
                continue;
            }
            cursor.MoveAfter(node);
            notify(node);
        }
        cursor.Unlink();
        end.Unlink();
    }

private:
    void LinkBefore(ListenerBase* node);
    void MoveAfter(ListenerBase* node);
    void Unlink();

    ListenerBase* mPrev = this;
    ListenerBase* mNext = this;
    ListenerBase** mList = nullptr;
};

template <class T> class Listenable;

// The link through which a listener of interface T listens to one Listenable<T>.
template <class T> class Listener : public ListenerBase {
public:
    void Attach(Listenable<T>& listened) { AttachTo(&listened.mListeners); }
};

template <class T> class Listenable {
public:
    Listenable() = default;
    // A copy has listeners of its own.
    Listenable(const Listenable&) { }
    Listenable& operator=(const Listenable&) { return *this; }
    ~Listenable() { DetachAll(); }

    bool HasListeners() const { return mListeners != nullptr; }

    void DetachAll()
    {
        while (mListeners != nullptr)
            mListeners->Detach();
    }

    // Calls (listener->*method)(args...) on every attached listener.
    template <class... Params, class... Args> void Notify(void (T::*method)(Params...), Args&&... args)
    {
        Walker::Run(&mListeners, [&](ListenerBase* node) { (static_cast<T*>(node)->*method)(args...); });
    }

private:
    friend class Listener<T>;
    struct Walker : ListenerBase {
        template <class F> static void Run(ListenerBase* const* head, F&& notify) { Walk(head, notify); }
    };

    ListenerBase* mListeners = nullptr;
};

} // namespace vorn

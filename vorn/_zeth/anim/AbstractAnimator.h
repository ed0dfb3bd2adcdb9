#pragma once

// The consuming side of animation: an animated link owns an animator, which keeps the animas bound
// to it and, once per draw pass, asks the most recently active one for the value to apply. The
// list does not own its animas; they leave it when they are destroyed.

#include "vorn/_zeth/anim/AbstractAnima.h"
#include "vorn/core/DLinked.h"
#include "vorn/core/GCRefable.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

class AbstractAnimator : public GCRefable {
public:
    struct Animas : GCRefable {
        DLinked<AbstractAnima, 1> head;
    };

    AbstractAnimator() = default;
    // A copy starts with no animas bound.
    AbstractAnimator(const AbstractAnimator&)
        : GCRefable()
    {
    }
    AbstractAnimator& operator=(const AbstractAnimator&) { return *this; }
    // Tells every anima still listed that it has no animator any more.
    ~AbstractAnimator() override;

    void Bind(AbstractAnima* anima);
    // Ticks the active animas and lets the last of them write into out; false when none was active.
    bool Animate(float step, void* out);
    void MoveToEnd(AbstractAnima* anima);

    bool HasAnimas() const { return mAnimas && !mAnimas->head.IsSelfLinked(); }

private:
    boost::intrusive_ptr<Animas> mAnimas;
};

// The animator of a link whose value has type T; animas bound to it yield T.
template <class T> class AnimatorOf : public AbstractAnimator {
public:
    bool Animate(float step, T& out) { return AbstractAnimator::Animate(step, &out); }
};

} // namespace Zeth

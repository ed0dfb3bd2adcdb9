#include "vorn/_zeth/anim/AbstractAnimator.h"

#include "vorn/_zeth/anim/AnimaControl.h"

namespace Zeth {

AbstractAnimator::~AbstractAnimator()
{
    if (!mAnimas)
        return;
    auto& head = mAnimas->head;
    while (!head.IsSelfLinked()) {
        AbstractAnima* anima = head.Next()->Owner();
        anima->animator = nullptr;
        anima->AbstractAnima::AnimatorLink::Unlink();
    }
}

void AbstractAnimator::Bind(AbstractAnima* anima)
{
    anima->animator = this;
    if (!mAnimas)
        mAnimas = new Animas;
    mAnimas->head.MoveBefore(anima);
}

void AbstractAnimator::MoveToEnd(AbstractAnima* anima)
{
    if (mAnimas)
        mAnimas->head.MoveBefore(anima);
}

bool AbstractAnimator::Animate(float step, void* out)
{
    if (!HasAnimas())
        return false;
    // Handlers of the controls' events may release this animator while it runs.
    boost::intrusive_ptr<Animas> holder = mAnimas;
    auto& head = holder->head;
    DLinked<AbstractAnima, 1> taken;
    AbstractAnima* last = nullptr;
    for (auto* link = head.Next(); link != &head;) {
        AbstractAnima* anima = link->Owner();
        link = link->Next();
        // An anima outlives its control when someone else still holds it; it has no time then.
        if (!anima->control || (!anima->control->playing && !anima->changed))
            continue;
        taken.MoveBefore(anima);
        anima->changed = anima->control->playing;
        anima->Tick(step);
        last = anima;
    }
    if (!last)
        return false;
    last->ValueUntyped(out);
    if (!taken.IsSelfLinked()) {
        head.Prev()->Splice(&taken);
        taken.Unlink();
    }
    return true;
}

} // namespace Zeth

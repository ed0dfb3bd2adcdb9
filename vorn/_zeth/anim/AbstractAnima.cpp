/*
 * Ties an anima to its control and animator: changes reorder it in the animator's list, and ticks
 * are passed on to the control.
 */
#include "vorn/_zeth/anim/AbstractAnima.h"

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/core/Debug.h"

namespace Zeth {

AbstractAnima::~AbstractAnima()
{
    // Only this link needs undoing, because a control's list holds a reference and so keeps its
    // animas from being destroyed.
    AnimatorLink::Unlink();
}

AnimaControl* AbstractAnima::SetControl(AnimaControl* newControl)
{
    AnimaControl* old = control;
    if (newControl == old)
        return old;
    // Take the new list's reference before dropping the old one, which may be the last.
    boost::intrusive_ptr<AbstractAnima> self(this);
    if (old) {
        ControlLink::Unlink();
        intrusive_ptr_release(this);
    }
    control = newControl;
    if (newControl) {
        ControlLink::LinkBefore(&newControl->mAnimas);
        intrusive_ptr_add_ref(this);
    }
    return old;
}

boost::intrusive_ptr<AbstractAnima> AbstractAnima::CopyHandle()
{
    VORN_RTNEVER_AT("AnimaControl", __LINE__);
    return {};
}

bool AbstractAnima::Load(VFS::IOArchive& archive)
{
    if (!SerializeTimeMapping(archive, begin, end, modeBefore, modeAfter))
        return false;
    return LoadKeys(archive);
}

void AbstractAnima::MarkChanged()
{
    changed = true;
    // Animate takes the value of the last active anima, so the latest change wins.
    if (animator)
        animator->MoveToEnd(this);
}

void AbstractAnima::Tick(float step)
{
    // Needs a control; Animate skips animas without one.
    control->Tick(step);
}

} // namespace Zeth

/*
 * Derives the action afresh from the control's state on each call; a playing control with rate 0
 * counts as not playing.
 */
#include "vorn/_zeth/anim/PlayableActionAnima.h"

#include "vorn/_zeth/anim/AnimaControl.h"

namespace Zeth {

void PlayableActionAnima::Value(PlayableActionId& out)
{
    out = kStop;
    if (!control)
        return;
    if (control->playing && control->playRate != 0.0f)
        out = kPlay;
    else if (control->localTime == control->begin)
        out = kRewound;
}

} // namespace Zeth

/*
 * Gives kStop while there is no control or its time is below 0, then kPlay, stopping the control
 * at that point.
 */
#include "vorn/_zeth/sg/AutoplayAnima.h"

#include "vorn/_zeth/anim/AnimaControl.h"

namespace Zeth {

void AutoplayAnima::Value(PlayableActionId& out)
{
    if (!control || control->localTime < 0.0f) {
        out = kStop;
        return;
    }
    out = kPlay;
    control->Stop();
}

} // namespace Zeth

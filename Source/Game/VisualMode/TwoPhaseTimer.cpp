/*
 * Accumulates steps, dropping any overshoot when a period ends.
 */
#include "Game/VisualMode/TwoPhaseTimer.h"

bool TwoPhaseTimer::Step(float dt)
{
    time += dt;
    if (time <= (phase == 0 ? first : second))
        return false;
    phase = 1;
    time = 0.0f;
    return true;
}

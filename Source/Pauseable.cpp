/*
 * Keeps the nested pause count behind IsPaused, where a surplus resume leaves zero.
 */
#include "Pauseable.h"

std::int32_t Pauseable::SetPaused(bool pause)
{
    mPauseCount = pause ? mPauseCount + 1 : (mPauseCount > 0 ? mPauseCount - 1 : 0);
    return mPauseCount;
}

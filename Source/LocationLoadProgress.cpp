/*
 * Copies the step text in and out under one lock and turns the two atomic counts into a whole
 * percentage.
 */
#include "LocationLoadProgress.h"

nstd::string LocationLoadProgress::GetText() const
{
    std::lock_guard guard(mLock);
    return mText;
}

void LocationLoadProgress::SetText(const nstd::string& text)
{
    std::lock_guard guard(mLock);
    mText = text;
}

std::int32_t LocationLoadProgress::Percent() const
{
    const std::int32_t stepsDone = done.load();
    const std::int32_t stepsTotal = total.load();
    if (stepsDone < 1 || stepsTotal < 1)
        return 0;
    // Widened to 64 bits first, so that the product cannot overflow; 1 of 3 gives 33, rounded
    // down.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(stepsDone) * 100 / stepsTotal);
}

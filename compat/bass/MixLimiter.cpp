#include "compat/bass/MixLimiter.h"

#include <algorithm>
#include <cmath>

namespace compat::bass {

namespace {

constexpr float kUnity = 0.99999f;

} // namespace

MixLimiter::MixLimiter(int rate)
    : mRelease(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(rate, 1)))))
{
}

void MixLimiter::Process(float* samples, int frames, int channels)
{
    for (int frame = 0; frame < frames; ++frame) {
        float* values = samples + static_cast<long>(frame) * channels;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c) {
            // A sample that is no number (a channel turned up beyond measure) is silence, not a
            // gain of nothing for everything around it.
            if (!std::isfinite(values[c]))
                values[c] = 0.0f;
            peak = std::max(peak, std::fabs(values[c]));
        }
        // Float steps would leave the gain a hair under 1 for good; close enough is all the way.
        mGain = mGain > kUnity ? 1.0f : mGain + (1.0f - mGain) * mRelease;
        // Every channel takes the same gain, so the sides keep their balance.
        if (peak * mGain > kCeiling)
            mGain = kCeiling / peak;
        if (mGain == 1.0f)
            continue;
        for (int c = 0; c < channels; ++c)
            values[c] *= mGain;
    }
}

} // namespace compat::bass

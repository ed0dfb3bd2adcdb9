#pragma once

// Keeps the mixed sum of every playing channel below full scale. Sounds that overlap can add up
// past it; cutting each sample at full scale (clipping) then squares off the waves and crackles.
// The limiter turns the whole mix down instead, at once where a frame would pass its ceiling, and
// lets it back up gently afterwards, so the waves keep their shape. A mix that stays below the
// ceiling passes unchanged.

namespace compat::bass {

class MixLimiter {
public:
    // Highest level a sample of the limited mix reaches: a little under full scale (-0.5 dBFS).
    static constexpr float kCeiling = 0.944f;
    // Time for the gain to come back most of the way (to 1 - 1/e of the distance) after a peak.
    static constexpr float kReleaseSeconds = 0.1f;

    explicit MixLimiter(int rate);

    // Limits `frames` interleaved frames of `channels` samples in place.
    void Process(float* samples, int frames, int channels);
    // Forgets any peak that is still turning the mix down.
    void Reset() { mGain = 1.0f; }

private:
    float mGain = 1.0f;
    float mRelease; // share of the distance to 1 the gain recovers per frame
};

} // namespace compat::bass

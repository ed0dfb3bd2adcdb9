#pragma once

// A heads-up-display button that fills up over time; it is ready when full.

#include <algorithm>

class FillingButton {
public:
    // In percent, 0 to 100.
    float GetFillPercent() const
    {
        return fullTime > 0.0f ? std::clamp(currentTime / fullTime * 100.0f, 0.0f, 100.0f) : 100.0f;
    }
    void Fill() { currentTime = fullTime; }

    float currentTime = 0.0f;
    float fullTime = 0.0f;
};

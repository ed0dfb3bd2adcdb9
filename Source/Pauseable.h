#pragma once

// A board that can be paused: pauses nest, and the board runs again when every pause has been
// taken back.

#include <cstdint>

class Pauseable {
public:
    virtual ~Pauseable() = default;

    // Adds one pause, or takes one back (never below none); returns how many are left.
    virtual std::int32_t SetPaused(bool pause);
    virtual bool IsPaused() const { return mPauseCount > 0; }

protected:
    std::int32_t mPauseCount = 0;
};

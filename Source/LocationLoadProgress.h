#pragma once

// How far the building of a location has come, shared by the loading thread that builds it and
// the main thread that shows the loading screen. The counts and flags are atomic; the text of the
// current step is guarded by a lock.

#include "vorn/core/String.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class LocationLoadProgress {
public:
    nstd::string GetText() const;
    void SetText(const nstd::string& text);
    // 0 when nothing is done or nothing is expected, else done * 100 / total.
    std::int32_t Percent() const;

    std::atomic<std::int32_t> done { 0 };
    std::atomic<std::int32_t> total { 0 };
    // False while a build runs.
    std::atomic<bool> finished { true };
    // Asks the builder to stop; it looks at it between steps.
    std::atomic<bool> cancel { false };

private:
    mutable std::mutex mLock;
    nstd::string mText;
};

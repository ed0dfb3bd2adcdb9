#pragma once

// The per-frame loop events. The application's variable update raises AppLoopN<-10>, <0>, <1>,
// <2> and <10> in that order on the event bus, each with a fresh copy of the same record, so a
// service picks its place in the frame by the number it subscribes to. AppLoopFinally follows a
// turn of the main loop that ran at least one fixed update.

#include <cstdint>

namespace vorn {

template <int N> struct AppLoopN {
    enum : std::uint32_t { kActive = 1, kMinimised = 2 };

    std::uint32_t flags = 0;
    float seconds = 0.0f; // the frame's elapsed time
    std::uint32_t elapsedMs = 0;
};

struct AppLoopFinally { };

} // namespace vorn

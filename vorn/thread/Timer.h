#pragma once

// The process-wide millisecond clock that the main loop, animation and input timing read. It asks
// the platform for the finest timer period it grants (1 to 9 ms) and gives it back at exit.

#include <cstdint>

namespace vorn::timer {

// Sets the start stamp to now and asks for a timer period.
void Start();
// Milliseconds since Start; wraps after about 49.7 days. Any thread.
std::uint32_t ElapsedMs();
// The period obtained: 1 to 9 ms, or 10 when none was granted.
std::uint32_t Period();

} // namespace vorn::timer

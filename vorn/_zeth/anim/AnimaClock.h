#pragma once

// The clock all animation controls share: written once per frame, so that every control advances
// at most once per frame however many animas ask it to.

#include <cstdint>

namespace Zeth {

// Milliseconds since program start.
std::uint32_t GetAnimaTime();
// Stores GetAnimaTime as the frame's clock and returns it; on the main thread it also raises the
// control events that loading threads left.
std::uint32_t UpdateAnimaClock();
// The frame's clock as last stored.
std::uint32_t AnimaClock();

} // namespace Zeth

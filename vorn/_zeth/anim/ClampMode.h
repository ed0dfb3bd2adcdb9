#pragma once

// Time mapping shared by animation controls and animas: a range [begin, end] and, for each side,
// what a time outside it becomes.

#include "vorn/_zeth/serial/EnumInfo.h"

namespace VFS {
class IOArchive;
} // namespace VFS

namespace Zeth {

enum class ClampMode : int { kNone = 0, kConst = 1, kLooped = 2, kPingPong = 3, kOnce = 4 };

const VFS::EnumInfo& EnumInfoOf(ClampMode);

struct MappedTime {
    float value;
    // 0 inside the range; below it negative, above it positive (the number of wraps for loops).
    int status;
};

// Equality with either end counts as inside. A loop or ping-pong over an empty range has no
// period to wrap by; it holds at the edge like "Const".
MappedTime MapTime(float t, float begin, float end, ClampMode before, ClampMode after);

// "Const" in place of a loop or ping-pong that has no period to run through.
ClampMode EffectiveMode(ClampMode mode, float begin, float end);

// The child elements "Clamp" (before , after) and "Range" (begin , end); false when either is
// missing, nothing after the missing one being read.
bool SerializeTimeMapping(
    VFS::IOArchive& archive, float& begin, float& end, ClampMode& before, ClampMode& after);

} // namespace Zeth

#pragma once

// The inputs of the fuzz targets of animations and particle effects; the scene suite replays their
// checked-in corpora through the same functions.

#include <cstddef>
#include <cstdint>

namespace scene_test {

// Reads the bytes as an animation container file and evaluates every animation over its range
// and beyond.
void FuzzAnima(const std::uint8_t* data, std::size_t size);
// Reads the bytes as a particle effect, runs it for a few seconds and draws it.
void FuzzParticles(const std::uint8_t* data, std::size_t size);

} // namespace scene_test

#pragma once

// The input of the sound fuzz target; the compat suite replays its checked-in corpus through it.

#include <cstddef>
#include <cstdint>

namespace bass_test {

// Decodes the bytes as a sound file, whole as samples are, and piece by piece as streams are.
void FuzzSound(const std::uint8_t* data, std::size_t size);

} // namespace bass_test

#pragma once

// The input of the script fuzz target; the Squirrel suite replays its checked-in corpus through it.

#include <cstddef>
#include <cstdint>

namespace squirrel_test {

// Compiles the bytes as a script and runs what compiles under a step budget.
void FuzzScript(const std::uint8_t* data, std::size_t size);

} // namespace squirrel_test

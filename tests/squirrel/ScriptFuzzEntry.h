#pragma once

// The inputs of the script and compiled-closure fuzz targets; the Squirrel suite replays the script
// corpus and the data suite the closure corpus through them.

#include <cstddef>
#include <cstdint>

namespace squirrel_test {

// Compiles the bytes as a script and runs what compiles under a step budget.
void FuzzScript(const std::uint8_t* data, std::size_t size);
// Reads the bytes as a compiled closure and runs what is accepted under a step budget.
void FuzzClosure(const std::uint8_t* data, std::size_t size);

} // namespace squirrel_test

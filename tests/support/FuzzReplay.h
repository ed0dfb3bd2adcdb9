#pragma once

#include <cstddef>
#include <cstdint>

namespace testing_support {

// Every input of a fuzz target's checked-in corpus (tests/fuzz/corpus/<target>) goes through the
// same entry as under libFuzzer, here under the test build's sanitizers.
void ReplayCorpus(const char* target, void (*entry)(const std::uint8_t* data, std::size_t size));

} // namespace testing_support

// The libFuzzer program of one entry: the build names the entry (VORN_FUZZ_ENTRY) and its header
// (VORN_FUZZ_HEADER), which the test suites also use to replay the checked-in corpus.

#include VORN_FUZZ_HEADER

#include "vorn/core/Debug.h"

#include <cstddef>
#include <cstdint>

// A fuzzer feeds millions of broken inputs, and the assertion report of each would otherwise pile
// up in the log.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::debug::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VORN_FUZZ_ENTRY(data, size);
    return 0;
}

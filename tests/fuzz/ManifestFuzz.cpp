/*
 * Passes each libFuzzer input unchanged to the manifest's fuzz entry.
 */
#include "data/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::FuzzManifest(data, size);
    return 0;
}

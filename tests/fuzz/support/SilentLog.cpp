// Every fuzz program links this: a fuzzer feeds millions of broken inputs, and the assertion
// report of each would otherwise pile up in the log.

#include "vorn/core/Debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::debug::SilenceLog();
    return 0;
}

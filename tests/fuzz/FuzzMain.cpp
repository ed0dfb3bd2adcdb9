// The libFuzzer program of one entry: the build names the entry (VORN_FUZZ_ENTRY) and its header
// (VORN_FUZZ_HEADER), which the test suites also use to replay the checked-in corpus.

#include VORN_FUZZ_HEADER

#include "vorn/core/Debug.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef VORN_FUZZ_DICT
namespace {

// The build names the program's dictionary (VORN_FUZZ_DICT): it is added to the command line unless
// that names one itself. libFuzzer reads its flags after this hook, from the arguments it leaves.
void AddDictionary(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-dict=", 6) == 0)
            return;
    }
    static std::string flag = std::string("-dict=") + VORN_FUZZ_DICT;
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(flag.data());
    args.push_back(nullptr);
    *argv = args.data();
    ++*argc;
}

} // namespace
#endif

// A fuzzer feeds millions of broken inputs, and the assertion report of each would otherwise pile
// up in the log.
extern "C" int LLVMFuzzerInitialize([[maybe_unused]] int* argc, [[maybe_unused]] char*** argv)
{
    vorn::debug::SilenceLog();
#ifdef VORN_FUZZ_DICT
    AddDictionary(argc, argv);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VORN_FUZZ_ENTRY(data, size);
    return 0;
}

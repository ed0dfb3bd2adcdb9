// Loads every content file of a data folder through the engine's and the game's readers and lists
// each fault.
#include "tools/check/ContentCheck.h"

#include <cstdio>
#include <cstring>

namespace {

void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
        "usage: korvane-check DATA_FOLDER\n"
        "Loads every file of a data folder (the folder holding _datapaks and _datadirs) as the game does\n"
        "and prints each fault, one a line; exits with 1 when there is any.\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc != 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::vector<content::ContentError> errors = content::CheckDataFolder(argv[1]);
    for (const content::ContentError& error : errors)
        std::printf("%s\n", content::Line(error).c_str());
    if (!errors.empty()) {
        std::printf("%zu faults in %s\n", errors.size(), argv[1]);
        return 1;
    }
    return 0;
}

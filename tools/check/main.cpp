// Loads every content file of a data folder through the engine's readers and lists each fault.
#include "tools/check/ContentCheck.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER (the folder holding _datapaks and _datadirs)\n", argv[0]);
        return 2;
    }
    const std::vector<content::ContentError> errors = content::CheckDataFolder(argv[1]);
    for (const content::ContentError& error : errors)
        std::printf("%s: %s\n", error.file.c_str(), error.message.c_str());
    if (!errors.empty()) {
        std::printf("%zu faults in %s\n", errors.size(), argv[1]);
        return 1;
    }
    return 0;
}

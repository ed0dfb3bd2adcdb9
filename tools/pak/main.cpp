// Packs folders of the game's data into one ".pak" archive and tells its size.
#include "tools/content/PakWriter.h"

#include <cstdio>
#include <exception>

// Exits with 2 when arguments are missing, 1 when packing throws, its reason going to stderr, and
// 0 on success.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ARCHIVE.pak FOLDER...\n", argv[0]);
        return 2;
    }
    try {
        // Everything after the archive name is a folder; the check above ensures at least one.
        std::vector<std::filesystem::path> roots(argv + 2, argv + argc);
        const content::PackReport report = content::PackFolders(argv[1], roots);
        std::printf("%s: %zu files, %.1f KiB packed from %.1f KiB\n",
            std::filesystem::path(argv[1]).filename().c_str(), report.files, report.packedBytes / 1024.0,
            report.unpackedBytes / 1024.0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

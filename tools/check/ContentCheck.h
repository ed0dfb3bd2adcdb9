#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace content {

struct ContentError {
    std::string file; // as the game names it, '\' separated
    std::string message;
};

// Loads every file of a data folder (its "_datapaks" archives and "_datadirs" tree, mounted as the
// game mounts them) through the engine's own readers and lists every fault: XML that does not
// parse, a resource manifest whose groups do not load, string tables, pictures and their alpha
// masks, videos, sounds, font descriptors and scripts. The mount table, resource manager and
// message-box hook are the process's own: no other loading may run meanwhile.
std::vector<ContentError> CheckDataFolder(const std::filesystem::path& dataFolder);

} // namespace content

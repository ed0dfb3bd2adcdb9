#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace content {

struct ContentError {
    std::string file; // '/' separated, below the data folder
    std::string message;
};

// Loads every file of a data folder (its "_datapaks" archives and "_datadirs" tree, mounted as the
// game mounts them) through the engine's and the game's own readers and lists every fault: an
// archive that does not open and a file that cannot be read, XML that does not parse, a resource
// manifest whose groups do not load, string tables and find lists, object files, pictures and
// their alpha masks, videos, sounds and music (each decoded whole), font descriptors and scripts,
// the pictures that object and particle files name (emitter masks included), in every level of the
// game structure what its links, layers, texts, tooltips and hidden-object list name, and the keys
// that a language's string table lacks; and the names that content gives to what the game defines:
// the commands of key bindings, the shapes of cursor modes, the cursors that levels and objects
// choose and the heads-up buttons that actions hide and show. The
// mount table, resource manager, key-binding table, message-box hook and content-error listener are
// the process's own: no other loading may run meanwhile.
std::vector<ContentError> CheckDataFolder(const std::filesystem::path& dataFolder);

// The fault as the check prints it.
std::string Line(const ContentError& error);

} // namespace content

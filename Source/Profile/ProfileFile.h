#pragma once

// The player's files on disk. A file is replaced atomically: the new contents go to a temporary
// file that is flushed to disk and renamed over the old one, whose last contents stay beside it
// as a ".bak". A crash or a full disk therefore leaves either the old file or the new one.

#include "vorn/core/Path.h"

#include <string>

namespace ProfileFile {

enum class ReadResult {
    kOk,
    kMissing,
    kUnreadable, // there, but the system would not hand it over: not a sign of a bad file
};

ReadResult Read(const vorn::Path& path, std::string& bytes);
// Creates the folders above the file as needed. On failure errno tells why.
bool Replace(const vorn::Path& path, const std::string& bytes);
// Deletes what replacements of the file cut short left beside it: its temporary file and the link
// that was to become its backup.
void ClearTemporaries(const vorn::Path& path);
// The file and its ".bak".
bool Remove(const vorn::Path& path);
vorn::Path Backup(const vorn::Path& path);
bool Exists(const vorn::Path& path);
// True for a folder that the game may write in and that holds nothing but the temporary files of
// replacements cut short (or nothing at all), as a crash during a folder's first write leaves it.
bool HoldsOnlyTemporaries(const vorn::Path& folder);
// Renames a file or folder to the first free name of its name + ".corrupt", ".corrupt2", ...;
// the name it took goes into `aside` when given.
bool MoveAside(const vorn::Path& path, vorn::Path* aside = nullptr);
// Deletes a folder with everything in it. It leaves its name in one step, so that a deletion cut
// short leaves no half folder under that name; what such a deletion left is deleted with the next.
bool RemoveFolder(const vorn::Path& path);

} // namespace ProfileFile

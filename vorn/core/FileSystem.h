#pragma once

// The program's edge to the operating system's files and folders. Paths come in as the program
// writes them ('\' or '/' separated UTF-8) and are converted here; a path too long for the
// system's buffers fails instead of being cut, so nothing ever acts on a shortened name.

#include "vorn/core/String.h"

#include <string>

namespace vorn {

// The current working directory, '\' separated; empty when it cannot be read.
nstd::string GetCurrentDir();
// Makes the folder the current directory of the whole process.
bool SetCurrentDir(const nstd::string& folder);
// Creates every folder along the path; true when the folder exists afterwards.
bool CreateDirectories(const nstd::string& folder);
// Deletes a file, or a folder with everything below it. Links are removed themselves and never
// followed. A missing path counts as deleted; false for an empty path or when something stays.
bool DeleteTree(const nstd::string& path);

namespace fs {

// Longest path, in UTF-16 units, the system calls take (the terminating zero not counted).
constexpr std::size_t kMaxPath = 2047;

enum Kind {
    kMissing = 0,
    kFile = 1,
    kDirectory = 3, // bit 0 exists, bit 1 directory
    // A named pipe, a socket or a device: never read as a file, for a read of one may wait for ever.
    kOther = 5, // bit 2 neither file nor directory
};

// The system's form of a program path ('/' separated); false when it is too long.
bool ToSystemPath(const char* path, std::string& systemPath);
// A program path as the system writes it, for messages: '/' separated, however long.
std::string ShownPath(const char* path);
// The program's form of a system path ('\' separated).
nstd::string FromSystemPath(const char* systemPath);

// What a file of that mode (st_mode) is.
Kind KindOfMode(unsigned mode);
// What the path names, following links.
Kind GetKind(const char* path);
// Opens a regular file for reading without ever waiting to open it: what is not a regular file
// (kOther, or a directory) is refused before or, should it be swapped in meanwhile, right after the
// open. The descriptor, close-on-exec and with blocking reads, or -1 with *kind telling why (kMissing
// for a file that is not there or cannot be opened).
int OpenRegularFile(const char* path, Kind* kind = nullptr);
bool DeleteFile(const char* path);
// Removes an empty folder.
bool RemoveDirectory(const char* path);

} // namespace fs

} // namespace vorn

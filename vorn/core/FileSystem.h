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
    // A symbolic link where the game writes: never followed there, so never written through.
    kLink = 9, // bit 3 a link
};

// How a file is opened (OpenFileAt). Reading follows links, for data may be linked in from
// elsewhere; writing never does, so that no file of the game's is a way to write somewhere else.
enum OpenFlags : unsigned {
    kForRead = 0,
    kForWrite = 1u << 0,
    kForReadWrite = 1u << 1,
    kCreate = 1u << 2, // made when missing
    kCreateNew = 1u << 3, // made anew: refused when anything has the name (temporary files)
    kTruncate = 1u << 4, // emptied, once it is known to be a regular file
    kAppend = 1u << 5,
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
// The one way the program opens a file, data and the user's folder alike: only a regular file is
// handed out, and no open waits. What is not a regular file (kOther, a directory, or a link where
// writing) is refused before the open, so that no device is opened at all (an open may act on one),
// or, should it be swapped in meanwhile, right after it: the open itself never waits (a named pipe
// would wait there for its other end). `name` is in the system's form, relative to the folder's
// descriptor (AT_FDCWD: the current directory) or absolute. The descriptor, close-on-exec and with
// blocking reads and writes; or -1 with errno set and *kind telling what is there (kMissing for a
// file that is not there or cannot be opened). Safe inside a signal handler: no allocation.
int OpenFileAt(int folder, const char* name, unsigned flags, Kind* kind = nullptr) noexcept;
// The same for a program path ('\' or '/' separated).
int OpenRegularFile(const char* path, unsigned flags, Kind* kind = nullptr);
// A regular file for reading, as above.
int OpenRegularFile(const char* path, Kind* kind = nullptr);
// Appends what is left to read of the descriptor to bytes; false, with errno set, on a read error,
// and with EFBIG once there is more than limit bytes to read (bytes then hold no more than that).
bool ReadToEnd(int fd, std::string& bytes, std::size_t limit = std::string::npos);
bool DeleteFile(const char* path);
// Removes an empty folder.
bool RemoveDirectory(const char* path);

} // namespace fs

} // namespace vorn

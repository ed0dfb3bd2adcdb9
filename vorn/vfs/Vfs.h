#pragma once

// The virtual file system: ".pak" zip archives, loose folder trees and, on request, the disk itself,
// joined into one tree of relative paths in which a file mounted later replaces one of the same path
// mounted earlier. Paths are '\' separated UTF-8; lookups ignore case and take '/' for '\'.

#include "vorn/core/Path.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"
#include "vorn/vfs/ReadLimit.h"

#include <ios>
#include <istream>
#include <memory>
#include <ostream>

namespace vorn::vfs {

struct FileEntry;

// Open flags.
enum : unsigned {
    Write = 2, // zip paks never serve it
    Read = 4,
    DiskPath = 8, // the path names a disk file; the index is not consulted
    AllowZip = 16, // zip paks may serve the file
    NeedDiskFile = 32, // the caller needs a real file on disk; zip paks never serve it
};

// The ordinary open: read, archives allowed.
constexpr unsigned kOpenRead = Read | AllowZip;

// The result of a lookup.
struct FileRef {
    nstd::string path; // as looked up
    const FileEntry* entry = nullptr; // null for a file found on disk
};

// Makes the mount table (when there is none) and installs it as the framework's file interface.
void CreateMountTable();
// Unmounts everything and gives the framework's file interface back.
void DestroyMountTable();

// A number that changes whenever files are mounted or unmounted: what was learnt about a mounted
// file (that it is damaged, say) holds only while it stays the same.
unsigned MountGeneration();

// Folders and files are given relative to the application folder (an absolute path stands alone).
// The names of the folder's ".pak" files, in the byte order in which they are mounted; empty when
// the folder is missing.
vorn::vector<nstd::string> PakFiles(const nstd::string& folder);
// Every ".pak" file of the folder, in byte order of their names; false when the folder is missing.
// An archive that does not mount is left out (see MountPakFile); its path goes into unreadable
// when that is given.
bool MountPakFolder(const nstd::string& folder, const nstd::string& password,
    vorn::vector<nstd::string>* unreadable = nullptr);
// A folder tree of loose files; false when it is not a folder.
bool MountDirFolder(const nstd::string& folder);
// One zip archive; true without a mount when the path is not a file, false when it is not a
// readable zip archive.
bool MountPakFile(const nstd::string& path, const nstd::string& password);
// Adds a mount root: the files below the folder also answer to paths relative to it, and replace
// files of those paths. At most 7 roots can be added; false (and a log line) for any further one.
bool Mount(const Path& path);

bool Resolve(const char* path, unsigned flags, FileRef& out);
// Whether the file exists; diskPath (when given) receives its disk path when it is a loose file,
// else the path as resolved.
bool Locate(const char* path, unsigned flags, nstd::string* diskPath);
// The path's disk flag adds DiskPath.
bool Locate(const Path& path, unsigned flags, nstd::string* diskPath);

// The file's content; empty when it cannot be found or read. An archive member comes as a stream
// that unpacks it as it is read (see MemberStream), a loose or disk file as a stream that reads it;
// both read a piece at a time and give the end early once loads are to stop (see StreamChunk.h).
// A file larger than the reader's limit is refused by its size before a byte of it is read, and
// reported once naming it (not as damage: it counts as absent).
std::shared_ptr<std::istream> OpenStream(
    const char* path, unsigned flags = kOpenRead, const ReadLimit& limit = {});
std::shared_ptr<std::istream> OpenStream(
    const Path& path, unsigned flags = kOpenRead, const ReadLimit& limit = {});
// A disk file for writing, emptied first or, with std::ios::app in the mode, appended to; empty when
// the path is empty or the file cannot be written or is no regular file (never through a link).
std::shared_ptr<std::ostream> OpenWriteStream(const char* path, std::ios::openmode mode);

// How a report names a data file, so that its reader finds it: as the file is named where it was
// found (its path below its loose folder, or in its archive), in its own letter case, '/'
// separated. A path that no mounted file answers is given as written, '/' separated.
nstd::string ShownName(const char* path);
// True the first time in the run that a fault of the file is reported, whichever reader meets it
// and whatever spelling of its path it uses: a mounted file is known by where it lies, any other
// path by its text. part names a part of the file that is at fault while the rest is used (a
// section skipped), each part told once; empty, the whole file. Reports met again are for the log
// only.
bool FirstReportOf(const char* path, const nstd::string& part = nstd::string());

// The folder that relative mount paths start from: the application's resource folder, or the
// current directory while no application information exists.
nstd::string ApplicationFolder();

// An archive member that turns out damaged when it is read (it fails its checksum, does not
// unpack, or its header cannot be read) gives no stream, like a missing file. It is logged and
// told to the hook, once per member, in one sentence that names the archive and the member; the
// hook may be called on any thread. Null removes the hook. A loose or disk file that is not a
// regular file (a named pipe, a socket, a device) is neither mounted nor read; it is told to the
// hook the first time it is passed by or refused, and counts as absent, not as damaged.
using DamageHook = void (*)(const nstd::string& report);
void SetDamageHook(DamageHook hook);
// How many reads of the calling thread met a damaged member, and the sentence of the last one
// (empty when none): a loader that could not read its file tells damage from absence by them.
unsigned DamagedReadsOnThisThread();
nstd::string LastDamageOnThisThread();

} // namespace vorn::vfs

/*
 * Turns program paths into system paths and carries out the file and folder operations on them.
 * Calls that take a program path pass it through ToSystemPath first, so an overlong one fails
 * before any system call sees it. Both forms of OpenRegularFile end in OpenFileAt, which takes a
 * name already converted. DeleteTree walks folders with DirIterator, which itself relies on
 * ToSystemPath and KindOfMode from here.
 */
#include "vorn/core/FileSystem.h"

#include "vorn/core/DirIterator.h"
#include "vorn/core/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace vorn {

namespace fs {

namespace {

// Length of UTF-8 text in UTF-16 units: one per character, two for those beyond the basic plane.
std::size_t Utf16Length(const char* text)
{
    std::size_t units = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Bytes of the form 10xxxxxx continue a character and are skipped; a first byte from 0xF0
        // up starts a four-byte one. Characters of one, two and four bytes, seven bytes in all,
        // count 1 + 1 + 2 = 4 units.
        if ((*p & 0xC0) != 0x80)
            units += *p >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Whether the path exists, without following a link; a link is never a directory here.
bool LinkOrFile(const std::string& systemPath, bool& isDirectory)
{
    struct stat info;
    // On failure errno stays as lstat set it, and DeleteTree reads it.
    if (lstat(systemPath.c_str(), &info) != 0)
        return false;
    isDirectory = S_ISDIR(info.st_mode);
    return true;
}

} // namespace

bool ToSystemPath(const char* path, std::string& systemPath)
{
    // 2047 units pass and 2048 fail; on failure systemPath is left as it was.
    if (Utf16Length(path) > kMaxPath)
        return false;
    systemPath = ShownPath(path);
    return true;
}

std::string ShownPath(const char* path)
{
    std::string shown = path;
    for (char& c : shown) {
        if (IsPathSeparator(c))
            c = '/';
    }
    return shown;
}

nstd::string FromSystemPath(const char* systemPath)
{
    nstd::string path(systemPath);
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '/')
            *path.At(i) = '\\';
    }
    return path;
}

Kind KindOfMode(unsigned mode)
{
    if (S_ISDIR(mode))
        return kDirectory;
    return S_ISREG(mode) ? kFile : kOther;
}

Kind GetKind(const char* path)
{
    std::string systemPath;
    struct stat info;
    // Since stat follows links, a broken link counts as kMissing here.
    if (!ToSystemPath(path, systemPath) || stat(systemPath.c_str(), &info) != 0)
        return kMissing;
    return KindOfMode(info.st_mode);
}

int OpenFileAt(int folder, const char* name, unsigned flags, Kind* kind) noexcept
{
    const bool writes = (flags & (kForWrite | kForReadWrite)) != 0;
    // O_NONBLOCK covers a pipe that takes the name between the check and the open; it is cleared
    // again below. O_NOCTTY keeps a terminal from becoming the controlling one.
    int mode = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    mode |= (flags & kForWrite) ? O_WRONLY : (flags & kForReadWrite) ? O_RDWR : O_RDONLY;
    if (writes)
        mode |= O_NOFOLLOW;
    if (flags & kAppend)
        mode |= O_APPEND;
    // Until the open, kFile means that opening may go ahead: the name is a regular file or is
    // about to be made.
    Kind found = kMissing;
    struct stat info;
    if (flags & kCreateNew) {
        // Nothing that has the name is opened: a link is not followed and a pipe not waited on.
        mode |= O_CREAT | O_EXCL;
        found = kFile;
    } else if (fstatat(folder, name, &info, writes ? AT_SYMLINK_NOFOLLOW : 0) == 0) {
        // A link shows up here only when writing, as reading has fstatat follow it.
        found = S_ISLNK(info.st_mode) ? kLink : KindOfMode(info.st_mode);
    } else if (errno == ENOENT && (flags & kCreate)) {
        mode |= O_CREAT;
        found = kFile;
    }
    int fd = -1;
    if (found == kFile)
        fd = openat(folder, name, mode, 0644);
    else
        errno = found == kMissing ? errno : found == kDirectory ? EISDIR : found == kLink ? ELOOP : ENXIO;
    if (fd >= 0) {
        // The descriptor is examined again because the name may have changed hands since fstatat.
        // Emptying waits for this result, which O_TRUNC in the open could not do.
        found = fstat(fd, &info) == 0 ? KindOfMode(info.st_mode) : kMissing;
        const int status = fcntl(fd, F_GETFL);
        const bool kept = found == kFile && status >= 0 && fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0
            && (!(flags & kTruncate) || ftruncate(fd, 0) == 0);
        if (!kept) {
            // Taken before close, which may change errno.
            const int error = found == kFile ? errno : found == kDirectory ? EISDIR : ENXIO;
            close(fd);
            fd = -1;
            errno = error;
        }
    } else if (found == kFile) {
        found = kMissing;
    }
    if (kind)
        *kind = found;
    return fd;
}

int OpenRegularFile(const char* path, unsigned flags, Kind* kind)
{
    std::string systemPath;
    if (!ToSystemPath(path, systemPath)) {
        if (kind)
            *kind = kMissing;
        // ToSystemPath sets no errno of its own.
        errno = ENAMETOOLONG;
        return -1;
    }
    return OpenFileAt(AT_FDCWD, systemPath.c_str(), flags, kind);
}

int OpenRegularFile(const char* path, Kind* kind)
{
    return OpenRegularFile(path, kForRead, kind);
}

bool ReadToEnd(int fd, std::string& bytes, std::size_t limit)
{
    char chunk[65536];
    for (std::size_t taken = 0;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // taken never exceeds limit, so the subtraction cannot wrap, whereas taken + n could. With
        // a limit of 100000, a first chunk of 65536 leaves 34464; a second of 40000 then fails and
        // is not appended.
        if (static_cast<std::size_t>(n) > limit - taken) {
            errno = EFBIG;
            return false;
        }
        taken += static_cast<std::size_t>(n);
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

bool DeleteFile(const char* path)
{
    std::string systemPath;
    return ToSystemPath(path, systemPath) && unlink(systemPath.c_str()) == 0;
}

bool RemoveDirectory(const char* path)
{
    std::string systemPath;
    return ToSystemPath(path, systemPath) && rmdir(systemPath.c_str()) == 0;
}

} // namespace fs

nstd::string GetCurrentDir()
{
    char buffer[PATH_MAX];
    // The same limit as in ToSystemPath, so a folder returned here can be handed back to
    // SetCurrentDir.
    if (!getcwd(buffer, sizeof buffer) || fs::Utf16Length(buffer) > fs::kMaxPath)
        return nstd::string();
    return fs::FromSystemPath(buffer);
}

bool SetCurrentDir(const nstd::string& folder)
{
    std::string systemPath;
    return fs::ToSystemPath(folder.c_str(), systemPath) && chdir(systemPath.c_str()) == 0;
}

bool CreateDirectories(const nstd::string& folder)
{
    if (folder.empty())
        return false;
    std::string systemPath;
    if (!fs::ToSystemPath(folder.c_str(), systemPath))
        return false;

    // Skips a leading "/" or "./", so that the first prefix already names a folder to make: "/a/b"
    // gives "/a", then "/a/b".
    std::size_t start = 0;
    if (systemPath[0] == '/')
        start = 1;
    else if (systemPath.size() >= 2 && systemPath[0] == '.' && systemPath[1] == '/')
        start = 2;
    for (;;) {
        std::size_t separator = systemPath.find('/', start);
        std::string prefix = systemPath.substr(0, separator);
        if (prefix.empty())
            break;
        mkdir(prefix.c_str(), 0777); // an existing folder is no error
        if (separator == std::string::npos)
            break;
        start = separator + 1;
    }
    // Errors of mkdir on the way are ignored; this check alone decides. A link to a folder passes,
    // a file of that name does not.
    return fs::GetKind(folder.c_str()) == fs::kDirectory;
}

bool DeleteTree(const nstd::string& path)
{
    if (path.empty())
        return false;
    std::string systemPath;
    if (!fs::ToSystemPath(path.c_str(), systemPath))
        return false;
    bool isDirectory = false;
    // ENOTDIR means that a parent in the path is no folder, so nothing can exist below it.
    if (!fs::LinkOrFile(systemPath, isDirectory))
        return errno == ENOENT || errno == ENOTDIR;
    if (!isDirectory)
        return fs::DeleteFile(path.c_str());

    // Each level keeps its own listing open while it descends. Results of the inner calls are
    // dropped, because anything left behind makes RemoveDirectory fail. The entry's kind is not
    // used: it follows links, while the inner call looks at the link itself.
    fs::DirIterator entries;
    for (bool more = entries.Next(path.c_str()); more; more = entries.Next())
        DeleteTree(entries.Folder() + entries.Name());
    entries.Close();
    return fs::RemoveDirectory(path.c_str());
}

} // namespace vorn

#include "Profile/ProfileFile.h"

#include "vorn/core/DirIterator.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/Format.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace ProfileFile {

namespace {

// The ending of the file a replacement writes before it renames it over the file.
constexpr std::string_view kTemporary = ".tmp";
// The ending, after the backup's, of the link that a replacement renames over the backup.
constexpr const char* kNewBackup = ".new";

bool SystemPath(const vorn::Path& path, std::string& system)
{
    return !path.empty() && vorn::fs::ToSystemPath(path.c_str(), system);
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SyncFolder(const std::string& file)
{
    std::string folder = file.substr(0, file.find_last_of('/') + 1);
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The current file becomes the backup in one step: a hard link to it is renamed over the old
// backup, so that a backup always exists once a file has been replaced twice.
void KeepBackup(const std::string& file, const std::string& backup)
{
    std::string link = backup + kNewBackup;
    ::unlink(link.c_str());
    if (::link(file.c_str(), link.c_str()) == 0 && ::rename(link.c_str(), backup.c_str()) != 0)
        ::unlink(link.c_str());
}

} // namespace

vorn::Path Backup(const vorn::Path& path)
{
    return path + ".bak";
}

ReadResult Read(const vorn::Path& path, std::string& bytes)
{
    bytes.clear();
    if (path.empty())
        return ReadResult::kMissing;
    // What is not a regular file (a pipe, a socket, a device, a folder) is there, and no player's
    // file: it is not read, nor waited on.
    int fd = vorn::fs::OpenRegularFile(path.c_str());
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? ReadResult::kMissing
                                                                            : ReadResult::kUnreadable;
    const bool read = vorn::fs::ReadToEnd(fd, bytes);
    ::close(fd);
    if (!read) {
        bytes.clear();
        return ReadResult::kUnreadable;
    }
    return ReadResult::kOk;
}

bool Replace(const vorn::Path& path, const std::string& bytes)
{
    std::string system;
    if (!SystemPath(path, system)) {
        errno = ENAMETOOLONG;
        return false;
    }
    if (!vorn::CreateDirectories(path.Parent().Text()))
        return false;
    std::string temporary = system;
    temporary += kTemporary;
    // What a replacement cut short left goes first: the temporary file is always made anew, never
    // opened through a link or a pipe that has its name.
    ::unlink(temporary.c_str());
    int fd = vorn::fs::OpenFileAt(AT_FDCWD, temporary.c_str(), vorn::fs::kForWrite | vorn::fs::kCreateNew);
    if (fd < 0)
        return false;
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    std::string backup;
    if (Exists(path) && SystemPath(Backup(path), backup))
        KeepBackup(system, backup);
    if (::rename(temporary.c_str(), system.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    SyncFolder(system);
    return true;
}

void ClearTemporaries(const vorn::Path& path)
{
    std::string system;
    if (!SystemPath(path, system))
        return;
    ::unlink((system + std::string(kTemporary)).c_str());
    std::string backup;
    if (SystemPath(Backup(path), backup))
        ::unlink((backup + kNewBackup).c_str());
}

bool Remove(const vorn::Path& path)
{
    bool removed = vorn::DeleteTree(path.Text());
    return vorn::DeleteTree(Backup(path).Text()) && removed;
}

bool Exists(const vorn::Path& path)
{
    return vorn::fs::GetKind(path.c_str()) != vorn::fs::kMissing;
}

bool HoldsOnlyTemporaries(const vorn::Path& folder)
{
    std::string system;
    // A folder the game may not list or write in is no free folder, whatever it holds.
    if (!SystemPath(folder, system) || ::access(system.c_str(), R_OK | W_OK | X_OK) != 0)
        return false;
    vorn::fs::DirIterator listing;
    for (bool listed = listing.Next(folder.c_str()); listed; listed = listing.Next()) {
        std::string_view name(listing.Name().c_str(), listing.Name().size());
        if (name.size() <= kTemporary.size() || !name.ends_with(kTemporary))
            return false;
    }
    return true;
}

bool MoveAside(const vorn::Path& path, vorn::Path* aside)
{
    std::string from;
    if (!SystemPath(path, from))
        return false;
    for (int n = 1; n < 1000; ++n) {
        vorn::Path target = path + (n == 1 ? nstd::string(".corrupt") : vorn::Format(".corrupt%d", n));
        std::string to;
        if (Exists(target) || !SystemPath(target, to))
            continue;
        if (::rename(from.c_str(), to.c_str()) != 0)
            return false;
        if (aside)
            *aside = target;
        return true;
    }
    return false;
}

bool RemoveFolder(const vorn::Path& path)
{
    vorn::Path doomed = path + ".deleted";
    std::string from;
    std::string to;
    if (!SystemPath(path, from) || !SystemPath(doomed, to) || !vorn::DeleteTree(doomed.Text()))
        return false;
    if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT)
        return false;
    SyncFolder(from);
    return vorn::DeleteTree(doomed.Text());
}

} // namespace ProfileFile

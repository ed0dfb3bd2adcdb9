/*
 * Keeps an exclusive flock on one file of the user folder through an open descriptor. Take opens
 * the file and locks it, and stores the descriptor and the file's path only once both have worked;
 * when the lock fails, the descriptor is closed again. When Take answers kUnlockable, it has left
 * the cause in the two refusal fields, from which Refusal builds its sentence.
 */
#include "UserFolderLock.h"

#include "vorn/core/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

UserFolderLock::~UserFolderLock()
{
    Release();
}

UserFolderLock::State UserFolderLock::Take(const vorn::Path& folder)
{
    std::string file;
    if (folder.Text().empty() || !vorn::fs::ToSystemPath((folder / kFileName).c_str(), file)) {
        Release();
        return State::kUnavailable;
    }
    // Locking again through a second descriptor would clash with our own lock, since flock treats
    // each open of a file separately.
    if (mFd >= 0 && file == mFile)
        return State::kHeld;
    Release();
    mRefusedKind = vorn::fs::kFile;
    mRefusedError = 0;
    // Never through a link, and never waiting on what is not a plain file. A lock file the game may
    // only read locks all the same.
    vorn::fs::Kind kind = vorn::fs::kMissing;
    int fd = vorn::fs::OpenFileAt(AT_FDCWD, file.c_str(), vorn::fs::kForReadWrite | vorn::fs::kCreate, &kind);
    // Without kCreate, this try can only open a lock file that is there already.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = vorn::fs::OpenFileAt(AT_FDCWD, file.c_str(), vorn::fs::kForRead, &kind);
    if (fd < 0) {
        if (kind == vorn::fs::kMissing || kind == vorn::fs::kFile)
            return State::kUnavailable;
        mRefusedKind = kind;
        return State::kUnlockable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, as close may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return State::kHeldElsewhere;
        mRefusedError = error;
        return State::kUnlockable;
    }
    mFd = fd;
    mFile = file;
    return State::kHeld;
}

std::string UserFolderLock::Refusal(const vorn::Path& folder) const
{
    const std::string shown = vorn::fs::ShownPath(folder.c_str());
    const std::string lockFile = vorn::fs::ShownPath((folder / kFileName).c_str());
    std::string why;
    switch (mRefusedKind) {
    case vorn::fs::kDirectory:
        why = "\"" + lockFile + "\" is a folder, not a file";
        break;
    case vorn::fs::kLink:
        why = "\"" + lockFile + "\" is a link, not a file";
        break;
    case vorn::fs::kOther:
        why = "\"" + lockFile + "\" is a named pipe, a socket or a device, not a file";
        break;
    default:
        why = std::string("its file system does not lock files (") + std::strerror(mRefusedError) + ")";
        break;
    }
    // kFile means that the file opened but flock failed, so the advice is another disk; otherwise
    // something else bears the lock file's name and has to go.
    std::string remedy = mRefusedKind == vorn::fs::kFile
        ? "set XDG_DATA_HOME to a folder on a disk that locks files."
        : "remove \"" + lockFile + "\" and start the game again.";
    return "The game's folder \"" + shown + "\" cannot be locked: " + why
        + ". So that no two games write the same saves, the game does not start; " + remedy;
}

void UserFolderLock::Release()
{
    // Makes a repeated call harmless, such as the destructor's after an explicit Release.
    if (mFd < 0)
        return;
    ::close(mFd);
    mFd = -1;
}

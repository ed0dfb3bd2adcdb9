#include "UserFolderLock.h"

#include "vorn/core/FileSystem.h"

#include <cerrno>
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
    if (mFd >= 0 && file == mFile)
        return State::kHeld;
    Release();
    // Never through a link, and never waiting on what is not a plain file.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return State::kUnavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return elsewhere ? State::kHeldElsewhere : State::kUnavailable;
    }
    mFd = fd;
    mFile = file;
    return State::kHeld;
}

void UserFolderLock::Release()
{
    if (mFd < 0)
        return;
    ::close(mFd);
    mFd = -1;
}

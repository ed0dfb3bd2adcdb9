/*
 * Lists one folder through opendir and readdir, one entry for each call of Next. Name and kind
 * describe the entry last returned; Close clears them but keeps mFolder. Reaching the end closes
 * the listing, so a further Next() without a folder returns false again.
 */
#include "vorn/core/DirIterator.h"

#include "vorn/core/PathText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace vorn::fs {

DirIterator::DirIterator(const char* folder)
{
    Next(folder);
}

DirIterator::~DirIterator()
{
    Close();
}

bool DirIterator::Next(const char* folder)
{
    if (folder) {
        Close();
        mFolder = WithTrailingSlash(nstd::string(folder));
        std::string systemFolder;
        if (!ToSystemPath(mFolder.c_str(), systemFolder))
            return false;
        mHandle = opendir(systemFolder.c_str());
    }
    DIR* dir = static_cast<DIR*>(mHandle);
    if (!dir)
        return false;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info;
        // The first call follows a link. For a broken link it fails and the second reads the link
        // itself, whose mode KindOfMode turns into kOther.
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0
            && fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished since it was listed
        mName = nstd::string(entry->d_name);
        mKind = KindOfMode(info.st_mode);
        return true;
    }
    Close();
    return false;
}

void DirIterator::Close()
{
    mName = nstd::string();
    mKind = kMissing;
    if (mHandle) {
        closedir(static_cast<DIR*>(mHandle));
        mHandle = nullptr;
    }
}

} // namespace vorn::fs

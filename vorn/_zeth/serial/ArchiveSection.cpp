/*
 * Tracks a pending leave in mName, which is set before entering so that a failed enter is paired
 * with a leave too.
 */
#include "vorn/_zeth/serial/ArchiveSection.h"

namespace VFS {

bool ArchiveSection::Enter(const char* name)
{
    Leave();
    if (!name) {
        mEntered = true;
        return true;
    }
    mName = name;
    mEntered = mArchive.EnterSection(name);
    return mEntered;
}

bool ArchiveSection::EnterNext()
{
    Leave();
    // Not null, so that Leave knows there is a section to leave.
    mName = "";
    mEntered = mArchive.EnterNextSection();
    return mEntered;
}

void ArchiveSection::Leave()
{
    if (mName)
        mArchive.LeaveSection();
    mName = nullptr;
}

bool ArchiveSection::Next()
{
    Leave();
    return EnterNext();
}

} // namespace VFS

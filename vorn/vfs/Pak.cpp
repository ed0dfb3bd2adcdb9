/*
 * Keeps the chain of mounted paks in the shared state and supplies the default answers about an
 * entry's paths.
 */
#include "vorn/vfs/Pak.h"

#include "vorn/vfs/DirNode.h"
#include "vorn/vfs/VfsState.h"

namespace vorn::vfs {

Pak::Pak(const nstd::string& name, unsigned required, unsigned excluded)
    : mName(name)
    , mNext(State().pakHead)
    , mRequired(required)
    , mExcluded(excluded)
{
    State().pakHead = this;
}

Pak::~Pak()
{
    // Holds only while this pak is the head: deleted further down, it would drop the newer ones
    // from the chain.
    State().pakHead = mNext;
}

bool Pak::GetDiskPath(const FileEntry&, nstd::string&) const
{
    return false;
}

nstd::string Pak::MemberPath(const FileEntry& entry) const
{
    return TreePath(entry);
}

Pak* Pak::Head()
{
    return State().pakHead;
}

} // namespace vorn::vfs

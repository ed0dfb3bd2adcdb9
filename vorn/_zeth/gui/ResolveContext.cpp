/*
 * Answers a description's names from its own resource section and its relative paths from its
 * file's folder.
 */
#include "vorn/_zeth/gui/ResolveContext.h"

#include "vorn/core/PathText.h"

namespace Zeth::Gui {

boost::any ResolveContext::Lookup(const nstd::string& name) const
{
    return resources ? resources->Get(name) : boost::any();
}

nstd::string ResolveContext::ResolvePath(const nstd::string& relative) const
{
    return vorn::CombinePath(relative, vorn::DirectoryOf(path.Text()));
}

} // namespace Zeth::Gui

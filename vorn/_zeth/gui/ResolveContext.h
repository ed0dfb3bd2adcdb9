#pragma once

// What a window description is resolved against: the file it was read from, so that paths in it
// are taken relative to that file's folder, and the resources declared in its "Resources" section,
// which answer the names of base prototypes and parent property sets.

#include "vorn/_zeth/serial/ResMap.h"
#include "vorn/_zeth/serial/VfsResIO.h"
#include "vorn/core/Path.h"
#include "vorn/core/String.h"

#include <boost/any.hpp>

namespace Zeth::Gui {

struct ResolveContext {
    vorn::Path path;
    // The description's own resources; null when it declares none.
    VFS::ResSection* resources = nullptr;
    // Asked by value resources (images, fonts) before their own files; may be null.
    VFS::ResMap* fallback = nullptr;

    // The value of the named resource of the description; empty when there is none.
    boost::any Lookup(const nstd::string& name) const;
    // The path taken relative to the description's folder.
    nstd::string ResolvePath(const nstd::string& relative) const;
    VFS::ResLocation Location() const { return { resources, path }; }
};

} // namespace Zeth::Gui

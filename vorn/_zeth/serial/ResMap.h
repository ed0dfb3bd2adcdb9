#pragma once

// A source of resources by id, handed out as type-erased values (an image, font or sound holder).
// The framework resource manager and the resource sections of object files are such sources; a
// section asks its fallback source before its own list.

#include "vorn/core/String.h"

#include <boost/any.hpp>

namespace VFS {

class ResMap {
public:
    virtual ~ResMap() = default;
    // Empty when the id is unknown.
    virtual boost::any Get(const nstd::string& id) = 0;
};

} // namespace VFS

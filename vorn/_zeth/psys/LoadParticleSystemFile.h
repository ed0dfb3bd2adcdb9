#pragma once

#include "vorn/_zeth/psys/particle_system_definition.h"
#include "vorn/core/String.h"

#include <boost/shared_ptr.hpp>

namespace Zeth {

// A particle effect named by a PSystem resource id or by a file path (without ".xml").
struct particle_system_source {
    nstd::string resourceId;
    nstd::string path;
    boost::shared_ptr<const particle_system_definition> definition;
};

// Gives the source its definition unless it has one: from the resource manager by id, else from
// the file. Whether the source now has a definition.
bool LoadParticleSystemFile(particle_system_source& source);

} // namespace Zeth

#pragma once

#include "vorn/_zeth/psys/particle_system_definition.h"
#include "vorn/core/String.h"

#include <boost/shared_ptr.hpp>

namespace VFS {
class ResMap;
} // namespace VFS

namespace Zeth {

using ParticleDefinitionPtr = boost::shared_ptr<const particle_system_definition>;

// A particle effect named by a PSystem resource id or by a file path (without ".xml").
struct particle_system_source {
    nstd::string resourceId;
    nstd::string path;
    ParticleDefinitionPtr definition;
};

// Gives the source its definition unless it has one: from the resource manager by id, else from
// the file. Whether the source now has a definition.
bool LoadParticleSystemFile(particle_system_source& source);

// Why a particle file gave no definition.
enum class ParticleFileError { kNone, kNotFound, kNotXml, kUnreadable };

// Reads path + ".xml" and builds its definition, resolving its resources against the file and
// the fallback source. A file that reads only in part still gives a definition (defaults where it
// lacks keys), with error kUnreadable.
ParticleDefinitionPtr ReadParticleDefinition(
    const nstd::string& path, VFS::ResMap* fallback, ParticleFileError& error);

} // namespace Zeth

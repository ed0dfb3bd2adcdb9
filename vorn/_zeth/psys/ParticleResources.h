#pragma once

// What particle files need from the resource layer: their own "Resources" section, the images it
// names, and the particle definitions that the resource manager holds. The resource layer fills
// these hooks; while a hook is empty the files read without resources.

#include "vorn/_quodle/image/Image.h"
#include "vorn/core/String.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>

namespace VFS {
class IOArchive;
} // namespace VFS

namespace Zeth {

class particle_system_definition;

// A file's "Resources" section.
class ParticleResources {
public:
    virtual ~ParticleResources() = default;
    // Reads the current section; false when it is unusable.
    virtual bool Load(VFS::IOArchive& archive) = 0;
    // The image resource of that id; null when the section holds none.
    virtual boost::intrusive_ptr<Quodle::Image> FindImage(const nstd::string& id) = 0;
};

// Makes an empty section that resolves relative to the folder of the file (a virtual path).
using ParticleResourcesFactory = std::unique_ptr<ParticleResources> (*)(const nstd::string& folder);
extern ParticleResourcesFactory gParticleResourcesFactory;

// The definition of a PSystem resource, shared with the manager: it stays valid when the manager
// unloads the resource's group. Null when there is no such resource.
using ParticleDefinitionLookup
    = boost::shared_ptr<const particle_system_definition> (*)(const nstd::string& id);
extern ParticleDefinitionLookup gParticleDefinitionLookup;

} // namespace Zeth

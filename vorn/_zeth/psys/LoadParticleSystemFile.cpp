/*
 * Turns a particle source, or a bare path, into a shared read-only definition. A path is opened
 * through the virtual file system, parsed as XML into a description, and the description becomes
 * the definition once its resources are resolved; an id goes to the PSystem records instead.
 */
#include "vorn/_zeth/psys/LoadParticleSystemFile.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/vfs/Vfs.h"

namespace Zeth {

ParticleDefinitionPtr ReadParticleDefinition(
    const nstd::string& path, VFS::ResMap* fallback, ParticleFileError& error)
{
    error = ParticleFileError::kNone;
    nstd::string file = path + ".xml";
    std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream(file.c_str(), vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (!input) {
        error = ParticleFileError::kNotFound;
        return {};
    }
    VFS::LoaderXml reader(*input, file.c_str());
    if (reader.HasError()) {
        error = ParticleFileError::kNotXml;
        return {};
    }
    particle_system_desc desc;
    // A failed read does not return: the caller gets a definition together with the error and must
    // check both.
    if (!VFS::SerializeParticleSystem(reader, desc))
        error = ParticleFileError::kUnreadable;
    desc.ResolveResources(fallback);
    return ParticleDefinitionPtr(new particle_system_definition(desc));
}

bool LoadParticleSystemFile(particle_system_source& source)
{
    if (source.definition)
        return true;
    // An id wins over a path, and an id that yields nothing does not fall back to the path.
    if (!source.resourceId.empty()) {
        source.definition = GetPSystem(source.resourceId);
    } else if (!source.path.empty()) {
        ParticleFileError error;
        source.definition = ReadParticleDefinition(source.path, Quodle::ResourceManager::Instance(), error);
    }
    return source.definition != nullptr;
}

} // namespace Zeth

#include "vorn/_zeth/psys/LoadParticleSystemFile.h"

#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/vfs/Vfs.h"

namespace Zeth {

bool LoadParticleSystemFile(particle_system_source& source)
{
    if (source.definition)
        return true;
    if (!source.resourceId.empty()) {
        if (gParticleDefinitionLookup)
            source.definition = gParticleDefinitionLookup(source.resourceId);
    } else if (!source.path.empty()) {
        nstd::string file = source.path + ".xml";
        std::shared_ptr<std::istream> input = vorn::vfs::OpenStream(file.c_str());
        if (input) {
            VFS::LoaderXml reader(*input, file.c_str());
            particle_system_desc desc;
            VFS::SerializeParticleSystem(reader, desc);
            desc.ResolveResources();
            source.definition
                = boost::shared_ptr<const particle_system_definition>(new particle_system_definition(desc));
        }
    }
    return source.definition != nullptr;
}

} // namespace Zeth

#include "vorn/_zeth/sg/SGxNodeIO.h"

#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/LoadResourcesSection.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Path.h"
#include "vorn/vfs/Vfs.h"

namespace Zeth {

bool LoadAnimaContainer(VFS::IOArchive& archive, const nstd::string& path, AnimaContainerPtr& container)
{
    container.reset();
    vorn::Path file = archive.GetName().Parent() / (path + ".xml");
    std::shared_ptr<std::istream> inp = vorn::vfs::OpenStream(file);
    VORN_ASSERT_MSG(inp, file.c_str());
    if (!inp)
        return false;
    VFS::LoaderXml reader(*inp, file.c_str());
    AnimaContainerPtr loaded;
    if (!LoadResourcesSection(reader, loaded, "Anima.Container"))
        return false;
    container = loaded;
    return true;
}

} // namespace Zeth

/*
 * Opens, parses and builds the tree in that order and returns at the first failure. As target
 * stays empty then, the next call tries the file again.
 */
#include "gamelib/LoadXmlObjectOnce.h"

#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/SGxNodeIO.h"
#include "vorn/vfs/Vfs.h"

namespace VFS {

void LoadXmlObjectOnce(Zeth::SGxNodePtr& target, const nstd::string& path, ResMap* resources)
{
    if (target || path.empty())
        return;
    std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream(path.c_str(), vorn::vfs::Read | vorn::vfs::AllowZip, vorn::vfs::kXmlFile);
    if (!input)
        return;
    LoaderXml archive(*input, path.c_str());
    if (archive.HasError()) {
        Quodle::ReportUnreadableXml(archive, archive.GetName().Text());
        return;
    }
    // Building into a local keeps a partly loaded tree out of target.
    Zeth::SGxNodePtr loaded;
    if (LoadObjectDocument(archive, loaded, resources))
        target = loaded;
}

} // namespace VFS

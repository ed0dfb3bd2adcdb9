/*
 * Gives a section entry its prototype in two steps. Serialize keeps what the element holds, either
 * a prototype or just a path, and Load later reads the path's file if needed and resolves the
 * names.
 */
#include "vorn/_zeth/gui/GuiProtoRes.h"

#include "vorn/_zeth/gui/GuiProtoDocument.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/Path.h"
#include "vorn/vfs/Vfs.h"

namespace VFS {

bool GuiProtoRes::Serialize(IOArchive& archive)
{
    BaseRes::Serialize(archive);
    // Leaving mProto null here is what tells Load to open the path.
    if (archive.IsSectionEnd() && !mPath.empty())
        return true;
    mProto = new Zeth::Gui::Proto;
    return mProto->ReadAttributes(archive);
}

bool GuiProtoRes::Load(const ResLocation& location, ResMap* fallback)
{
    if (mResolved)
        return true;
    // Set before the work: resolving loads other entries, and one that leads back here must return
    // at once instead of recursing.
    mResolved = true;
    if (!mProto && !mPath.empty()) {
        nstd::string path = location.Resolve(mPath);
        const std::size_t length = path.size();
        // "menu.xml" stays as it is, "menu" becomes "menu.xml".
        if (length < 3 || vorn::PathCompare(path.c_str() + length - 3, "xml") != 0)
            path = path + ".xml";
        const std::shared_ptr<std::istream> stream
            = vorn::vfs::OpenStream(path.c_str(), vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
        if (!stream)
            return false;
        LoaderXml loader(*stream, path.c_str());
        if (!Zeth::Gui::ReadProtoDocument(loader, mProto, fallback)) {
            mProto = nullptr;
            return false;
        }
    }
    // Sections hand themselves out read-only, but looking a name up in one loads the entry.
    const Zeth::Gui::ResolveContext context { location.path, const_cast<ResSection*>(location.section),
        fallback };
    return mProto && mProto->Resolve(context);
}

} // namespace VFS

/*
 * Loads a manifest record's prototype, either from its own description file or by sharing another
 * record's. Load chooses by the path's prefix and leaves plain paths to LoadFile. Both set mLoaded
 * on success alone, and a failure is reported through the cursor.
 */
#include "vorn/_zeth/gui/GuiRes.h"

#include "vorn/_zeth/gui/GuiProtoDocument.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/PathText.h"
#include "vorn/vfs/Vfs.h"

#include <cstring>

namespace Zeth::Gui {

Res::Res()
    : BaseRes(TypeId())
{
}

// The type number is compared first because the static_cast is valid for this record type alone.
ProtoPtr Res::GetProto(const Quodle::ResourceManager::BaseRes* resource)
{
    return resource && resource->mType == TypeId() ? static_cast<const Res*>(resource)->mProto : nullptr;
}

bool Res::Load(Quodle::ResourceManager::LoadingCursor& cursor)
{
    // "!ref:main" asks the manager for the record "main".
    if (std::strncmp(mPath.c_str(), "!ref:", 5) != 0)
        return LoadFile(cursor);
    Quodle::ResourceManager::BaseRes* target = cursor.mManager->FindResource(mPath.substr(5), TypeId());
    if (!target)
        return cursor.Fail("Gui Ref not found: " + mPath);
    // The target's mProto is filled by its own load, so that must succeed before the pointer is
    // copied.
    if (!target->mLoaded && !cursor.mManager->LoadResource(*target, cursor))
        return false;
    mProto = GetProto(target);
    mLoaded = true;
    return true;
}

bool Res::LoadFile(Quodle::ResourceManager::LoadingCursor& cursor)
{
    nstd::string path = mPath;
    if (!vorn::HasExtension(path, "xml"))
        path = path + ".xml";
    std::shared_ptr<std::istream> stream
        = vorn::vfs::OpenStream(path.c_str(), vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (!stream)
        stream = vorn::vfs::OpenStream(vorn::Path(path, true), vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (stream) {
        VFS::LoaderXml loader(*stream, path.c_str());
        // A description that reads only in part is refused whole, so that no window is built from it.
        if (Zeth::Gui::ReadProtoDocument(loader, mProto, cursor.mManager) && mProto) {
            mLoaded = true;
            return true;
        }
        mProto = nullptr;
    }
    // Named as its file is, so that the one who wrote it finds it.
    return cursor.Fail("the gui resource \"" + vorn::vfs::ShownName(path.c_str()) + "\" could not be loaded");
}

void Res::Unload()
{
    // Drops this record's reference; widgets such as MyButton hold their own.
    mProto = nullptr;
    mLoaded = false;
}

} // namespace Zeth::Gui

#include "vorn/_zeth/gui/GuiProtoDocument.h"

#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/VfsResIO.h"

namespace Zeth::Gui {

namespace {

bool StartsWithResources(VFS::IOArchive& archive)
{
    bool found;
    {
        VFS::ArchiveSection first(archive);
        found = first.EnterNext() && archive.IsSection("Resources");
    }
    archive.ResetSection();
    return found;
}

} // namespace

bool ReadProtoDocument(VFS::IOArchive& archive, ProtoPtr& proto, VFS::ResMap* fallback)
{
    VFS::ArchiveSection root(archive, "Widget");
    if (!root)
        return false;
    // The section lives until the description is resolved; what the prototypes take from it they
    // hold themselves.
    VFS::ResSection resources(fallback);
    const bool hasResources = StartsWithResources(archive);
    if (hasResources && !resources.Serialize(archive, "Resources"))
        return false;
    if (!proto)
        proto = new Proto;
    if (!proto->ReadAttributes(archive))
        return false;
    const ResolveContext context { archive.GetName(), hasResources ? &resources : nullptr, fallback };
    return proto->Resolve(context);
}

} // namespace Zeth::Gui

/*
 * Loads animas that share one control and attaches them to the nodes of a tree. Load reads the
 * control's settings first, then the animas with their slots, and gives each one the shared
 * control. BindTo goes through the entries in order and sends a host visitor carrying the anima to
 * each node it finds. An entry may rely on the node of the entry before it, so their order has to
 * be kept.
 */
#include "vorn/_zeth/sg/AnimaContainer.h"

#include "vorn/_zeth/anim/AnimaFactory.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/sg/SGxNodeAnimaHost.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"

namespace Zeth {

namespace {

constexpr int kTypeIdLength = 32;

// The anima of the current "Anima" section: made from its "TypeId" and loaded; null when the type
// is unknown or its data unusable.
boost::intrusive_ptr<AbstractAnima> ReadAnima(VFS::IOArchive& archive)
{
    // One byte more than Block is allowed to fill, for the terminator.
    char type[kTypeIdLength + 1] = {};
    {
        VFS::ArchiveSection typeId(archive, "TypeId");
        if (!typeId || !archive.Tag())
            return {};
        VFS::BlockRef block { type, kTypeIdLength };
        archive.GetValueStream().Block(block);
        type[block.length] = '\0';
    }
    boost::intrusive_ptr<AbstractAnima> anima = gAnimaFactory(type);
    if (!anima || !anima->Load(archive))
        return {};
    return anima;
}

} // namespace

AnimaContainer::~AnimaContainer()
{
    entries.clear();
    control.reset();
}

bool AnimaContainer::Load(VFS::IOArchive& archive)
{
    // Created even when the archive has no settings, so the animas below have a control to share.
    if (!control)
        control = new AnimaControl(0, 0, ClampMode::kConst, ClampMode::kConst);
    {
        VFS::ArchiveSection settings(archive, "Anima.Control");
        if (settings) {
            control->Serialize(archive);
            // Animas of the control alone: one that cannot be read is left out.
            VFS::ArchiveSection own(archive, "Animas");
            for (VFS::ArchiveSection item(archive, "Anima"); own && item; item.Enter("Anima")) {
                if (boost::intrusive_ptr<AbstractAnima> anima = ReadAnima(archive))
                    anima->SetControl(control.get());
            }
        }
    }
    // A missing "Anima.Control" leaves the reader past every sibling.
    archive.ResetSection();
    VFS::ArchiveSection animas(archive, "Animas");
    if (!animas)
        return true;
    for (VFS::ArchiveSection item(archive, "Anima"); item; item.Enter("Anima")) {
        nstd::string slot;
        VFS::SerializeAttrib(archive, "slot", slot);
        boost::intrusive_ptr<AbstractAnima> anima = ReadAnima(archive);
        // Unlike in the control's own list, one unreadable anima fails the whole load; the entries
        // already read stay.
        if (!anima)
            return false;
        anima->SetControl(control.get());
        entries.push_back(Entry { slot, anima });
    }
    return true;
}

boost::intrusive_ptr<AnimaControl> AnimaContainer::BindTo(SGxNode& root)
{
    SGxNode* previous = nullptr;
    for (const Entry& entry : entries) {
        const char* path = entry.path.c_str();
        SGxNode* node;
        // A path starting with "./" is looked up from root, any other goes to the previous entry's
        // node: "./x" followed by "y" puts both animas on the node found for "./x". Without a
        // previous node, the lookup starts at root as well.
        if (path[0] == '.' && (path[1] == '/' || path[1] == '\\')) {
            path += 2;
            node = FindNodeByPath(root, path);
        } else if (previous) {
            node = previous;
        } else {
            node = FindNodeByPath(root, path);
        }
        // Stored even when null, so that an entry after a miss is looked up from root and not
        // attached to an older node.
        previous = node;
        if (!node)
            continue;
        SGxNodeAnimaHost host(path, entry.anima);
        node->accept(host);
    }
    return control;
}

} // namespace Zeth

namespace VFS {

bool SerializeAnimaContainer(IOArchive& archive, Zeth::AnimaContainerPtr& container)
{
    if (!archive.IsLoading())
        return false;
    // A container already in the handle is reused, and Load appends to the entries it holds.
    if (!container)
        container.reset(new Zeth::AnimaContainer);
    return container->Load(archive);
}

} // namespace VFS

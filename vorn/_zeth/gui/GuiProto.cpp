/*
 * Builds a tree of widget prototypes from nested elements and completes each from its base.
 * Reading recurses through ReadChild; resolving runs the set's own step first, then the base, then
 * the children. Fields left at their unset marks are the ones a base may fill, so anything written
 * in the description wins over the base.
 */
#include "vorn/_zeth/gui/GuiProto.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"

namespace Zeth::Gui {

namespace {

// Both coordinates must be -1 to count as unset: (-1, 20) is kept, while a written (-1, -1) is
// replaced by the base's point.
constexpr Quodle::TPoint<int> kUnsetPoint { -1, -1 };

void ReadTristate(VFS::IOArchive& archive, const char* name, std::uint8_t& value)
{
    value = static_cast<std::uint8_t>(VFS::SerializeAttribTristate(archive, name, value));
}

// A switch that is off (0) stays off under a base that is on (1); only 2 takes the base's state.
void InheritTristate(std::uint8_t& value, std::uint8_t base)
{
    if (value == Proto::kUnset)
        value = base;
}

// Whether the prototype is root or lies below it.
bool Holds(const Proto& root, const Proto* prototype)
{
    if (&root == prototype)
        return true;
    for (const ProtoPtr& child : root.children) {
        if (Holds(*child, prototype))
            return true;
    }
    return false;
}

} // namespace

bool Proto::ReadAttributes(VFS::IOArchive& archive)
{
    VFS::LoadAttributeDefault(archive, "idx", idx, -1);
    VFS::SerializeAttrib(archive, "props", mParentName);
    VFS::LoadAttributeDefault(archive, "pos", pos, kUnsetPoint);
    VFS::LoadAttributeDefault(archive, "size", size, kUnsetPoint);
    VFS::SerializeAttrib(archive, "text", text);
    VFS::SerializeAttrib(archive, "type", type);
    VFS::SerializeAttrib(archive, "proto", proto);
    ReadTristate(archive, "finger", finger);
    ReadTristate(archive, "disable", disable);
    ReadTristate(archive, "visible", visible);
    ReadTristate(archive, "drawframe", drawframe);
    ReadTristate(archive, "fillback", fillback);
    return ReadChildren(archive);
}

bool Proto::ReadChild(VFS::IOArchive& archive)
{
    if (!archive.IsSection("Widget"))
        return Props::ReadChild(archive);
    ProtoPtr child(new Proto);
    if (!child->ReadAttributes(archive))
        return false;
    children.push_back(child);
    return true;
}

bool Proto::Resolve(const ResolveContext& context)
{
    Props::Resolve(context);
    // The call above has just raised the count, so it is 1 on the first pass and higher on later
    // ones. This also ends the recursion when two prototypes name each other as base.
    if (mResolveCount > 1)
        return true;
    if (!proto.empty()) {
        const PropsPtr found = FromValue(context.Lookup(proto));
        // An unknown name or a plain property set gives null here, and the prototype then goes on
        // without a base.
        Proto* base = dynamic_cast<Proto*>(found.get());
        // A prototype that names itself as its base has nothing to take over.
        if (base && base != this) {
            // The base comes first, so that what it takes from its own base is passed on and its
            // paths are merged already resolved.
            base->Resolve(context);
            Inherit(*base);
        }
    }
    // Runs after Inherit so that inherited children are covered too; those the base has resolved
    // return at once.
    for (const ProtoPtr& child : children)
        child->Resolve(context);
    return true;
}

void Proto::Inherit(const Proto& base)
{
    if (!mParent)
        AdoptParent(base.mParent);
    // Merged values land in this set's own bag and so hide those of its parent set: the order is
    // own value, base's value, parent's value.
    mValues.MergeMissing(base.mValues);
    if (idx == -1)
        idx = base.idx;
    if (pos == kUnsetPoint)
        pos = base.pos;
    if (size == kUnsetPoint)
        size = base.size;
    if (text.empty())
        text = base.text;
    if (type.empty())
        type = base.type;
    InheritTristate(finger, base.finger);
    InheritTristate(disable, base.disable);
    InheritTristate(visible, base.visible);
    InheritTristate(fillback, base.fillback);
    InheritTristate(drawframe, base.drawframe);
    // A prototype nested in its own base would end up among its own children; such a child is
    // left out, so that the tree stays a tree.
    const vorn::vector<ProtoPtr> inherited = base.children;
    // Children are shared with the base, not cloned, so a change to one shows under both.
    for (const ProtoPtr& child : inherited) {
        if (!Holds(*child, this))
            children.push_back(child);
    }
}

// The any holds exactly a ProtoPtr, the type FromValue tests for. The prototype must already be
// owned by counted pointers, or releasing the result would destroy it.
boost::any Proto::AsAny()
{
    return ProtoPtr(this);
}

} // namespace Zeth::Gui

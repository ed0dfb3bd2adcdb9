#include "vorn/_zeth/gui/GuiPropsRes.h"

namespace VFS {

bool GuiPropsRes::Serialize(IOArchive& archive)
{
    BaseRes::Serialize(archive);
    mProps = new Zeth::Gui::Props;
    return mProps->ReadAttributes(archive);
}

bool GuiPropsRes::Load(const ResLocation& location, ResMap* fallback)
{
    if (mResolved)
        return true;
    mResolved = true;
    // Sections hand themselves out read-only, but looking a name up in one loads the entry.
    const Zeth::Gui::ResolveContext context { location.path, const_cast<ResSection*>(location.section),
        fallback };
    return mProps && mProps->Resolve(context);
}

} // namespace VFS

#pragma once

// A property set declared in a resource section ("Props"), found by its id.

#include "vorn/_zeth/gui/GuiProps.h"
#include "vorn/_zeth/serial/VfsResIO.h"

namespace VFS {

class GuiPropsRes : public BaseRes {
public:
    // The common attributes, then the set itself from the element.
    bool Serialize(IOArchive& archive) override;
    // Resolves the set against the section's file and resources.
    bool Load(const ResLocation& location, ResMap* fallback) override;
    bool IsLoaded() const override { return mResolved; }
    void GetValue(boost::any& value) const override { value = mProps; }

    Zeth::Gui::PropsPtr mProps;
    bool mResolved = false;
};

} // namespace VFS

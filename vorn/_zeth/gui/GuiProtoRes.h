#pragma once

// A widget prototype declared in a resource section ("Widget"): written out inside the element, or
// an empty element whose path names a description file of its own.

#include "vorn/_zeth/gui/GuiProto.h"
#include "vorn/_zeth/serial/VfsResIO.h"

namespace VFS {

class GuiProtoRes : public BaseRes {
public:
    // The common attributes, then the prototype from the element unless the element is empty and
    // has a path.
    bool Serialize(IOArchive& archive) override;
    // Reads the file named by the path when the prototype is not written out (".xml" added unless
    // the path ends in "xml"), then resolves the prototype; false when neither gives one.
    bool Load(const ResLocation& location, ResMap* fallback) override;
    bool IsLoaded() const override { return mResolved; }
    void GetValue(boost::any& value) const override { value = mProto; }

    Zeth::Gui::ProtoPtr mProto;
    bool mResolved = false;
};

} // namespace VFS

#pragma once

// The resource manifest's "Gui.Widget" records: a window description loaded into a prototype, from
// its file or, for a path "!ref:" + id, shared with another "Gui.Widget" record.

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/gui/GuiProto.h"

namespace Zeth::Gui {

class Res : public Quodle::ResourceManager::BaseRes {
public:
    Res();

    // The record type number, handed out when the toolkit's resource kinds register.
    static int TypeId();
    // The prototype of a "Gui.Widget" record; null for any other record.
    static ProtoPtr GetProto(const Quodle::ResourceManager::BaseRes* resource);

    bool Load(Quodle::ResourceManager::LoadingCursor& cursor) override;
    void Unload() override;

    ProtoPtr mProto;

private:
    bool LoadFile(Quodle::ResourceManager::LoadingCursor& cursor);
};

} // namespace Zeth::Gui

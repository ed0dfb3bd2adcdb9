#pragma once

// Starts what it drives once its control's time reaches 0, and stops the control then: a delay
// before a sound source plays.

#include "vorn/_zeth/anim/AbstractAnima.h"
#include "vorn/_zeth/anim/PlayableActionId.h"

namespace Zeth {

class AutoplayAnima : public AnimaOf<PlayableActionId> {
public:
    bool LoadKeys(VFS::IOArchive&) override { return true; }
    void Value(PlayableActionId& out) override;
};

} // namespace Zeth

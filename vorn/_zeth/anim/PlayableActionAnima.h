#pragma once

// A play control without keys: "play" while its control plays, else "stop", or kRewound when the
// control stands at its start (a sprite then rewinds its image animation).

#include "vorn/_zeth/anim/AbstractAnima.h"
#include "vorn/_zeth/anim/PlayableActionId.h"

namespace Zeth {

class PlayableActionAnima : public AnimaOf<PlayableActionId> {
public:
    bool LoadKeys(VFS::IOArchive&) override { return true; }
    void Value(PlayableActionId& out) override;
};

} // namespace Zeth

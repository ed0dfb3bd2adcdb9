#pragma once

// The description of one close-up container of a level: its objects, the framed rectangle on the
// screen, where its zoom starts, whether an item used inside closes it, whether it may open over
// another container, and the actions run when it opens, closes and is entered or left.

#include "GameObjects/GameEvents.h"

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector.h"

namespace VFS {
class IOArchive;
}

class ContainerInfo : public Zeth::GCRefable {
public:
    bool HasObject(const nstd::string& name) const;

    vorn::vector<nstd::string> objects; // qualified names
    nstd::string name;
    Quodle::TRect<int> rect { 0, 0, 0, 0 }; // top-left corner and size
    Quodle::TPoint<int> openStart { 0, 0 }; // relative to the rectangle's centre
    bool close = true;
    bool opening_on_top = false;
    GameEventsPtr Open;
    GameEventsPtr Close;
    GameEventsPtr MouseEnter;
    GameEventsPtr MouseLeave;
};

// Reads one "Container" element of a level file. Its "rect" gives the centre; without a readable
// one the rectangle is 0, 0, 300, 300.
bool ReadContainerInfo(ContainerInfo& info, VFS::IOArchive& archive, const nstd::string& levelName,
    const nstd::string& levelFolder);

#pragma once

// One item of the belt pack: its name, where it sits, and the node shown at the pointer while it
// is in hand.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TVector2.h"

class BeltPackItem : public Zeth::GCRefable {
public:
    nstd::string name;
    TVector2<float> position { 0.0f, 0.0f };
    Zeth::SGxNodePtr heldNode;
    bool enabled = true;
};

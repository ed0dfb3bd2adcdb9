#pragma once

// Names its subtree: the node's name in paths.

#include "vorn/_zeth/sg/SGxLink.h"

#include "vorn/core/String.h"

namespace Zeth {

class SGxName : public SGxLink {
public:
    using SGxLink::SGxLink;

    void accept(SGxVisitor& visitor) override;

    nstd::string name;
};

} // namespace Zeth

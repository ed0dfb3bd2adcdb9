#pragma once

// Properties that game code reads from a subtree.

#include "vorn/_zeth/sg/SGxLink.h"

#include "vorn/misc/PropertyBag.h"

namespace Zeth {

class SGxUserProps : public SGxLink {
public:
    using SGxLink::SGxLink;

    void accept(SGxVisitor& visitor) override;

    vorn::PropertyBag properties;
};

} // namespace Zeth

#pragma once

// Holds the animation control that drives the animas of its subtree, so that it can be found
// by path and played by name.

#include "vorn/_zeth/sg/SGxLink.h"

#include "vorn/_zeth/anim/AnimaControl.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

class SGxAnimaControl : public SGxLink {
public:
    using SGxLink::SGxLink;

    void accept(SGxVisitor& visitor) override;

    boost::intrusive_ptr<AnimaControl> control;
};

} // namespace Zeth

#pragma once

// A node of a scene tree. Besides being counted, a node only accepts visitors: every operation on
// a tree (drawing, hit tests, path search, binding animations) is a visitor.

#include "vorn/core/GCRefable.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

class SGxVisitor;

class SGxNode : public GCRefable {
public:
    // Calls the visit of the node's own class.
    virtual void accept(SGxVisitor& visitor) = 0;
};

using SGxNodePtr = boost::intrusive_ptr<SGxNode>;

} // namespace Zeth

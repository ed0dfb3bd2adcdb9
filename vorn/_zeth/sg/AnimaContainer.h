#pragma once

// A reusable animation for a node tree: one control plus animas, each tagged with the path of the
// node property it drives. Binding finds each entry's node below a root and hands it the anima;
// the control then plays them together.

#include "vorn/_zeth/anim/AbstractAnima.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

namespace VFS {
class IOArchive;
} // namespace VFS

namespace Zeth {

class AnimaContainer {
public:
    struct Entry {
        nstd::string path;
        boost::intrusive_ptr<AbstractAnima> anima;
    };

    AnimaContainer() = default;
    AnimaContainer(const AnimaContainer&) = delete;
    AnimaContainer& operator=(const AnimaContainer&) = delete;
    // The entries go before the control.
    ~AnimaContainer();

    // Binds every entry whose node is found below root; returns the control (null when none).
    boost::intrusive_ptr<AnimaControl> BindTo(SGxNode& root);

    // Reads the container from the current section (the inner "Anima.Container").
    bool Load(VFS::IOArchive& archive);

    boost::intrusive_ptr<AnimaControl> control;
    vorn::vector<Entry> entries;
};

using AnimaContainerPtr = boost::shared_ptr<AnimaContainer>;

} // namespace Zeth

namespace VFS {

// Reads only: creates the container when the handle is empty, then reads it. Nothing happens on
// an archive that writes.
bool SerializeAnimaContainer(IOArchive& archive, Zeth::AnimaContainerPtr& container);

} // namespace VFS

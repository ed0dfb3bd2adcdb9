#pragma once

// Frames from a float anima whose value is a frame number: the frame at the value, the next one
// (wrapping within the frame range) and the fraction between them.

#include "vorn/_zeth/anim/AbstractAnima.h"
#include "vorn/_zeth/anim/FrameToFrame.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

class FrameAnima : public AnimaOf<FrameToFrame> {
public:
    // Takes the source's control; a key-framed source narrows the range to its key values.
    FrameAnima(const boost::intrusive_ptr<AnimaOf<float>>& source, int frameCount);

    bool LoadKeys(VFS::IOArchive&) override { return false; }
    boost::intrusive_ptr<AbstractAnima> CopyHandle() override { return {}; }
    void Value(FrameToFrame& out) override;

    boost::intrusive_ptr<AnimaOf<float>> source;
    int first = 0;
    int count;
};

} // namespace Zeth

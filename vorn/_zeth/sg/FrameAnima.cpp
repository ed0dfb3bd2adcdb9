/*
 * Turns the value of a float anima into two neighbouring frames and the fraction between them. The
 * constructor fixes the frame range, from the keys if the source has them, else from 0 up to the
 * frame count.
 */
#include "vorn/_zeth/sg/FrameAnima.h"

#include "vorn/_zeth/anim/AnimaKeyFramed.h"

#include <algorithm>

namespace Zeth {

FrameAnima::FrameAnima(const boost::intrusive_ptr<AnimaOf<float>>& source, int frameCount)
    : source(source)
    , count(frameCount)
{
    SetControl(source->control);
    changed = source->changed;
    auto* keyed = dynamic_cast<AnimaKeyFramed<float>*>(source.get());
    if (!keyed || keyed->count == 0)
        return;
    auto [low, high] = std::minmax_element(keyed->values.begin(), keyed->values.end());
    first = static_cast<int>(*low);
    // Keys from 2 to 5 give first 2 and count 4, cut to 3 when the image has only 5 frames.
    count = std::min(static_cast<int>(*high) - first + 1, frameCount - first);
}

void FrameAnima::Value(FrameToFrame& out)
{
    auto v = static_cast<float>(first);
    source->Value(v);
    auto i = static_cast<int>(v);
    out.fraction = v - static_cast<float>(i);
    // An image without cels (or keys past its last cel) leaves no range to wrap in.
    if (count <= 0) {
        out.a = out.b = i;
        return;
    }
    // With first 2 and count 4, a value of 5.25 gives a = 5, b = 2 and fraction 0.25.
    out.a = (i - first) % count + first;
    out.b = (i - first + 1) % count + first;
}

} // namespace Zeth

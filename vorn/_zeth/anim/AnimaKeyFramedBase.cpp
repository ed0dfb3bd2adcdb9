/*
 * Keeps key times and the current segment for the interpolators. Changes of times or segment raise
 * kStale, which tells them to recompute what they cached.
 */
#include "vorn/_zeth/anim/AnimaKeyFramedBase.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/IOArchive.h"

namespace Zeth {

// Needs count >= 2 and a hint from 0 to count - 2. With times 0, 1, 3 and hint 0, t = 5 stops at
// segment 1, the last one.
int AnimaKeyFramedBase::FindSegment(int hint, float t)
{
    if (flags & kStale)
        flags |= kSegmentChanged;
    int i = hint;
    if (times[i] <= t) {
        if (t < times[i + 1])
            return i;
        while (i < count - 2 && times[i + 1] <= t)
            ++i;
    } else {
        // The negated test also sends a time that is not a number down to segment 0.
        while (i > 0 && !(times[i] <= t))
            --i;
    }
    if (i != hint)
        flags |= kStale | kSegmentChanged;
    return i;
}

void AnimaKeyFramedBase::Rescale(float begin, float end)
{
    if (count < 1)
        return;
    float oldFirst = times[0];
    float oldLast = times[count - 1];
    if (oldFirst == begin && oldLast == end)
        return;
    // Keys without any length between them, or a range without length, have no scale: every key
    // goes to the start of the range.
    if (oldLast == oldFirst || end == begin) {
        for (int k = 0; k < count; ++k)
            times[k] = begin;
        flags |= kStale;
        return;
    }
    // The ends are set exactly, free of rounding, so a repeated call with the same range returns
    // early.
    times[0] = begin;
    times[count - 1] = end;
    float s = (end - begin) / (oldLast - oldFirst);
    // Keys 0, 1, 2 placed onto [10, 14] give s = 2 and c = 5, so the middle key becomes (1 + 5) *
    // 2 = 12.
    float c = (begin * oldLast - oldFirst * end) / (end - begin);
    for (int k = 1; k < count - 1; ++k)
        times[k] = (times[k] + c) * s;
    flags |= kStale;
}

void AnimaKeyFramedBase::ReadFlags(VFS::IOArchive& archive)
{
    flags &= ~(kQube | kCubic);
    if (VFS::SerializeAttribFlag(archive, "qube", false))
        flags |= kQube;
    if (VFS::SerializeAttribFlag(archive, "cubic", false))
        flags |= kCubic;
}

} // namespace Zeth

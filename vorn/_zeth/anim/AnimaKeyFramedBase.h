#pragma once

// The keys of a key-framed anima, apart from their values: flags, count, ascending times, and the
// search for the segment of a time, which starts from the last segment found so that a playing
// anima costs constant time per frame.

#include "vorn/core/Vector.h"

#include <cstdint>

namespace VFS {
class IOArchive;
class ValueIOStream;
} // namespace VFS

namespace Zeth {

class AnimaKeyFramedBase {
public:
    enum : std::uint32_t {
        kStale = 1, // the cached segment factors need computing
        kSegmentChanged = 2,
        kQube = 4, // the fraction is smoothed
        kCubic = 8, // carried with the keys; values are the same either way
    };

    // Keys of files read without "size" are held in at most this many.
    static constexpr int kMaxUnsizedKeys = 128;
    // A file that declares more keys than this is refused: no animation needs them.
    static constexpr int kMaxKeys = 65536;

    AnimaKeyFramedBase() = default;
    AnimaKeyFramedBase(const AnimaKeyFramedBase&) = delete;
    AnimaKeyFramedBase& operator=(const AnimaKeyFramedBase&) = delete;

    // 0 <= result <= count - 2; a time equal to a key's selects the segment starting there.
    int FindSegment(int hint, float t);
    // Places the key times onto [begin, end], the first key at begin and the last at end.
    void Rescale(float begin, float end);

    // The flag attributes "qube" and "cubic" of the current section ("KeyFrames").
    void ReadFlags(VFS::IOArchive& archive);

    std::uint32_t flags = kStale;
    int count = 0;
    vorn::vector<float> times;
};

} // namespace Zeth

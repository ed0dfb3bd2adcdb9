// The stable sort behind array.sort, whose order comes from a script's comparator.
#pragma once

#include "squirrel/squirrel/Value.h"

#include <algorithm>
#include <cstddef>
#include <utility>

// Moves a value into a slot that holds a moved-from null, which has nothing to let go.
inline void sqRelocate(Value& to, Value& from)
{
    static_cast<SQObject&>(to) = from;
    from._type = OT_NULL;
    from._unVal.raw = 0;
}

// A merge sort whose every index is bounded by the run it works on, never by what an earlier
// comparison said: each answer is used once, to stop an insertion or to pick the next value of a
// merge. A comparator that changes its mind, answers at random or contradicts itself yields some
// order of the same values; it cannot make the sort read or write outside its two buffers.
//
// `values` holds the `n` values to sort and `scratch` `n` nulls. The sorted values end in one of the
// two buffers, which is returned; the other is left with nulls. `less` may throw to stop the sort:
// each value is then still held once, in one buffer or the other, for the caller to drop.
template <class Less> Value* sqStableSort(Value* values, Value* scratch, size_t n, Less less)
{
    // short runs are sorted in place first: fewer passes over the buffers
    constexpr size_t kRun = 8;
    for (size_t lo = 0; lo < n; lo += kRun) {
        const size_t hi = std::min(n, lo + kRun);
        for (size_t i = lo + 1; i < hi; ++i) {
            Value moving = std::move(values[i]);
            size_t j = i;
            for (; j > lo && less(moving, values[j - 1]); --j)
                sqRelocate(values[j], values[j - 1]);
            sqRelocate(values[j], moving);
        }
    }
    Value* from = values;
    Value* to = scratch;
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
            // left run [lo, mid), right run [mid, hi); the written count is what both runs gave up
            size_t left = lo, right = mid, out = lo;
            while (left < mid && right < hi)
                sqRelocate(to[out++], less(from[right], from[left]) ? from[right++] : from[left++]);
            while (left < mid)
                sqRelocate(to[out++], from[left++]);
            while (right < hi)
                sqRelocate(to[out++], from[right++]);
        }
        std::swap(from, to);
    }
    return from;
}

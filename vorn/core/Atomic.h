#pragma once

// The three interlocked operations every reference count and lock-free list of the engine is built
// on. They are full barriers (sequentially consistent), so a count that reaches 0 on one thread
// sees every write the other holders made before they let go.

#include <atomic>
#include <concepts>

namespace vorn {

// Returns the new value.
template <std::integral T> T AtomicIncrement(std::atomic<T>& word)
{
    return word.fetch_add(1) + 1;
}

// Returns the new value; 0 means the last reference went.
template <std::integral T> T AtomicDecrement(std::atomic<T>& word)
{
    return word.fetch_sub(1) - 1;
}

// True when the word held expected and now holds desired.
template <std::integral T> bool AtomicCompareExchange(std::atomic<T>& word, T expected, T desired)
{
    return word.compare_exchange_strong(expected, desired);
}

} // namespace vorn

#pragma once

// Lock-free stack of element indices packed into one 32-bit word: the head index in the bits of
// the mask, a tag in the bits above. Every change adds mask + 1, which bumps the tag, so a head
// that was popped and pushed back between a reader's load and its compare-exchange no longer
// matches (the ABA case). The tag wraps silently.
//
// A free element keeps the index of the next free one in its first 32-bit word; an index equal to
// the mask ends the list. Those words are read while other threads may pop the same element, so
// they are accessed atomically.

#include <atomic>
#include <cstdint>

namespace vorn {

struct TaggedFreeList {
    // nextOf(index) reads the first word of that element. Returns the popped index, or the mask
    // when the list is empty.
    template <class NextOf>
    static std::uint32_t Pop(std::atomic<std::uint32_t>& word, std::uint32_t mask, NextOf nextOf)
    {
        std::uint32_t old = word.load();
        for (;;) {
            std::uint32_t head = old & mask;
            if (head == mask)
                return mask;
            std::uint32_t next = nextOf(head);
            if (word.compare_exchange_weak(old, (old & ~mask) + (mask + 1) + next))
                return head;
        }
    }

    // elementNext is the first word of the element with that index.
    static void Push(
        std::atomic<std::uint32_t>& word, std::uint32_t& elementNext, std::uint32_t index, std::uint32_t mask)
    {
        std::atomic_ref<std::uint32_t> next(elementNext);
        std::uint32_t old = word.load();
        do {
            next.store(old & mask);
        } while (!word.compare_exchange_weak(old, (old & ~mask) + (mask + 1) + index));
    }
};

} // namespace vorn

#pragma once

#include "squirrel/include/squirrel.h"

#include <memory>
#include <string>

// Allocates on a machine's memory count, so that its limit holds what the libraries keep or build
// for its scripts (a blob's bytes, a formatted text).
template <class T> struct SQStdCountedAllocator {
    using value_type = T;

    explicit SQStdCountedAllocator(HSQMEMORY m)
        : memory(m)
    {
    }
    template <class U>
    SQStdCountedAllocator(const SQStdCountedAllocator<U>& o)
        : memory(o.memory)
    {
    }
    T* allocate(size_t n)
    {
        sq_chargememory(memory, n * sizeof(T));
        try {
            return std::allocator<T>().allocate(n);
        } catch (...) {
            sq_creditmemory(memory, n * sizeof(T));
            throw;
        }
    }
    void deallocate(T* p, size_t n)
    {
        std::allocator<T>().deallocate(p, n);
        sq_creditmemory(memory, n * sizeof(T));
    }
    bool operator==(const SQStdCountedAllocator& o) const { return memory == o.memory; }

    HSQMEMORY memory;
};

using SQStdCountedString = std::basic_string<char, std::char_traits<char>, SQStdCountedAllocator<char>>;

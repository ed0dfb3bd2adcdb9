#pragma once

// Counts every heap allocation of a benchmark program by replacing the global operator new and
// delete. The replacements may be defined only once in a program: include this header from the
// program's one source file.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<long long> gAllocations { 0 };

// The blocks come from malloc; the release goes through one out-of-line function so that the
// compiler does not pair the replaced operator new with free and warn about a mismatch that is none.
[[gnu::noinline]] inline void ReleaseBlock(void* block) noexcept
{
    std::free(block);
}

} // namespace bench

void* operator new(std::size_t size)
{
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* block) noexcept
{
    bench::ReleaseBlock(block);
}

void operator delete[](void* block) noexcept
{
    bench::ReleaseBlock(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    bench::ReleaseBlock(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    bench::ReleaseBlock(block);
}

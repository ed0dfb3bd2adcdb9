#pragma once

// A bounded pool of equal elements in memory the caller supplies, safe from any number of threads
// without a lock, and never allocating. Used for the control blocks behind weak handles.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vorn::mem {

class FixedPool {
public:
    // Elements must be at least 4 bytes and 4-byte aligned in storage (a free element holds the
    // index of the next). count must stay below 2^30 so that the tag keeps some bits.
    FixedPool(std::size_t elementSize, std::uint32_t count, void* storage);
    FixedPool(const FixedPool&) = delete;
    FixedPool& operator=(const FixedPool&) = delete;

    // Null when every element is in use.
    void* Alloc();
    void Free(void* element);

    std::uint32_t Mask() const { return mMask; }
    std::int32_t FreeCount() const { return mFreeCount.load(); }

private:
    std::uint32_t& NextOf(std::uint32_t index) const;

    std::size_t mElementSize;
    std::uint32_t mMask;
    char* mStorage;
    std::atomic<std::uint32_t> mFreeWord { 0 };
    std::atomic<std::int32_t> mFreeCount;
};

} // namespace vorn::mem

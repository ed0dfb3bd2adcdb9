/*
 * Keeps the free elements in a linked list stored inside themselves, with mFreeWord as its head
 * and mMask as the end mark. Alloc pops an index and turns it into an address; Free reverses that,
 * so it must be given the start of an element of this pool.
 */
#include "vorn/core/FixedPool.h"

#include "vorn/core/TaggedFreeList.h"

#include <bit>

namespace vorn::mem {

FixedPool::FixedPool(std::size_t elementSize, std::uint32_t count, void* storage)
    : mElementSize(elementSize)
    // The smallest power of two above count + 1, less one: an index that no element has.
    , mMask(std::bit_ceil(count + 2) - 1)
    , mStorage(static_cast<char*>(storage))
    , mFreeCount(static_cast<std::int32_t>(count))
{
    // With a count of 3 the mask is 7 and the links read 1, 2, 7.
    for (std::uint32_t i = 0; i < count; ++i)
        NextOf(i) = i + 1 < count ? i + 1 : mMask;
    if (count == 0)
        mFreeWord.store(mMask);
}

std::uint32_t& FixedPool::NextOf(std::uint32_t index) const
{
    return *reinterpret_cast<std::uint32_t*>(mStorage + index * mElementSize);
}

void* FixedPool::Alloc()
{
    std::uint32_t index = TaggedFreeList::Pop(mFreeWord, mMask,
        [this](std::uint32_t head) { return std::atomic_ref<std::uint32_t>(NextOf(head)).load(); });
    if (index == mMask)
        return nullptr;
    // Counted after the pop, so other threads may briefly see a count that lags behind the list.
    mFreeCount.fetch_sub(1);
    return mStorage + index * mElementSize;
}

void FixedPool::Free(void* element)
{
    auto index = static_cast<std::uint32_t>((static_cast<char*>(element) - mStorage) / mElementSize);
    TaggedFreeList::Push(mFreeWord, NextOf(index), index, mMask);
    mFreeCount.fetch_add(1);
}

} // namespace vorn::mem

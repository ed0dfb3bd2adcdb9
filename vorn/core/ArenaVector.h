#pragma once

#include "vorn/core/Vector.h"

#include <cstddef>
#include <memory>
#include <new>

namespace vorn {

// A growable array whose first N elements live in an arena inside the owner, so a short list costs
// no heap block. The arena is a stack of blocks; growth past it moves the elements to the heap.
template <class T, std::size_t N = 32> class ArenaVector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    ArenaVector() { reallocate(N); }
    ArenaVector(const ArenaVector&) = delete;
    ArenaVector& operator=(const ArenaVector&) = delete;
    ~ArenaVector() { Release(mBegin, size(), capacity()); }

    size_type size() const noexcept { return static_cast<size_type>(mEnd - mBegin); }
    size_type capacity() const noexcept { return static_cast<size_type>(mCapEnd - mBegin); }
    bool empty() const noexcept { return mBegin == mEnd; }
    bool InArena() const noexcept
    {
        return PointsInto(reinterpret_cast<const unsigned char*>(mBegin), mArena, mArena + sizeof(mArena));
    }
    iterator begin() noexcept { return mBegin; }
    iterator end() noexcept { return mEnd; }
    const_iterator begin() const noexcept { return mBegin; }
    const_iterator end() const noexcept { return mEnd; }
    T& operator[](size_type i) noexcept { return mBegin[i]; }
    const T& operator[](size_type i) const noexcept { return mBegin[i]; }

    void push_back(const T& value)
    {
        if (mEnd == mCapEnd) {
            if (PointsInto(&value, static_cast<const T*>(mBegin), static_cast<const T*>(mEnd))) {
                T copy(value);
                push_back(copy);
                return;
            }
            reallocate(GrowCapacity(capacity(), size() + 1));
        }
        new (mEnd) T(value);
        ++mEnd;
    }

private:
    alignas(T) unsigned char mArena[N * sizeof(T)];
    std::size_t mUsed = 0;
    T* mBegin = nullptr;
    T* mEnd = nullptr;
    T* mCapEnd = nullptr;

    T* Take(size_type n)
    {
        if (n <= (sizeof(mArena) - mUsed) / sizeof(T)) {
            T* block = reinterpret_cast<T*>(mArena + mUsed);
            mUsed += n * sizeof(T);
            return block;
        }
        return allocator<T>::allocate(n);
    }

    // Destroys the elements and returns the block: to the arena only when it is the block taken
    // last, else (when it came from the heap) to the heap.
    void Release(T* block, size_type count, size_type blockCapacity)
    {
        if (!block)
            return;
        std::destroy_n(block, count);
        auto* bytes = reinterpret_cast<unsigned char*>(block);
        if (PointsInto(bytes, mArena, mArena + sizeof(mArena))) {
            if (bytes + blockCapacity * sizeof(T) == mArena + mUsed)
                mUsed -= blockCapacity * sizeof(T);
        } else {
            allocator<T>::deallocate(block, blockCapacity);
        }
    }

    void reallocate(size_type newCapacity)
    {
        T* block = Take(newCapacity);
        size_type keep = std::min(size(), newCapacity);
        try {
            UninitializedCopy(mBegin, keep, block);
        } catch (...) {
            Release(block, 0, newCapacity);
            throw;
        }
        Release(mBegin, size(), capacity());
        mBegin = block;
        mEnd = block + keep;
        mCapEnd = block + newCapacity;
    }
};

} // namespace vorn

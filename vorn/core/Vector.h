/*
 * Keeps a growable array whose constructed elements fill the front of one block, with raw memory
 * behind them. Growth goes through reallocate, which copies the elements into a new block, while
 * copy construction and a copy assignment that does not fit use allocate, which starts empty. Both
 * replace the block, so earlier pointers and iterators become invalid. Shrinking destroys elements
 * but keeps the block, and indexes and positions are not checked.
 */
#pragma once

#include "vorn/core/Allocator.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <utility>

namespace vorn {

// Capacity after growing a full array to hold at least `needed` elements: about 1.6 times the old
// capacity, or exactly what is needed when that is more.
inline std::size_t GrowCapacity(std::size_t capacity, std::size_t needed)
{
    // The final 1 lets an array without storage grow: capacity 0 gives 1, and capacity 8 gives 8 +
    // 4 + 1 + 1 = 14.
    std::size_t grown = capacity + capacity / 2 + capacity / 8 + 1;
    return needed <= grown ? grown : needed;
}

// Copy-constructs count elements into raw memory; on a throw the ones already made are destroyed.
template <class T> T* UninitializedCopy(const T* first, std::size_t count, T* destination)
{
    return std::uninitialized_copy_n(first, count, destination);
}

// The count covers the live elements only; the capacity must be the one the block was allocated
// with, since the allocator gets it back.
template <class T> void DestroyAndDeallocate(T* first, std::size_t count, std::size_t capacity)
{
    std::destroy_n(first, count);
    allocator<T>::deallocate(first, capacity);
}

template <class T> bool PointsInto(const T* p, const T* first, const T* last)
{
    // std::less orders pointers into unrelated blocks too, which a plain < does not promise. The
    // end is excluded, and two null bounds contain nothing.
    return std::less_equal<const T*>()(first, p) && std::less<const T*>()(p, last);
}

// The program's growable array: three pointers, storage from the program heap, its own growth rule.
template <class T> class vector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    vector() noexcept = default;
    vector(const vector& other)
    {
        if (!other.empty()) {
            allocate(other.capacity());
            mEnd = UninitializedCopy(other.mBegin, other.size(), mBegin);
        }
    }
    vector(vector&& other) noexcept
        : mBegin(std::exchange(other.mBegin, nullptr))
        , mEnd(std::exchange(other.mEnd, nullptr))
        , mCapEnd(std::exchange(other.mCapEnd, nullptr))
    {
    }
    ~vector()
    {
        if (mBegin)
            DestroyAndDeallocate(mBegin, size(), capacity());
    }

    vector& operator=(const vector& other)
    {
        if (this == &other)
            return *this;
        if (other.size() > capacity()) {
            allocate(other.capacity());
            mEnd = UninitializedCopy(other.mBegin, other.size(), mBegin);
            return *this;
        }
        // Live slots are assigned and raw ones constructed: with 3 elements here and 5 in the
        // source, 3 are assigned and 2 built behind them.
        if (size() > other.size())
            truncate(other.size());
        std::copy(other.mBegin, other.mBegin + size(), mBegin);
        mEnd = UninitializedCopy(other.mBegin + size(), other.size() - size(), mEnd);
        return *this;
    }
    vector& operator=(vector&& other) noexcept
    {
        // The old elements are not destroyed here; they pass to the other vector and live until it
        // drops them.
        swap(other);
        return *this;
    }

    void swap(vector& other) noexcept
    {
        std::swap(mBegin, other.mBegin);
        std::swap(mEnd, other.mEnd);
        std::swap(mCapEnd, other.mCapEnd);
    }

    size_type size() const noexcept { return static_cast<size_type>(mEnd - mBegin); }
    size_type capacity() const noexcept { return static_cast<size_type>(mCapEnd - mBegin); }
    bool empty() const noexcept { return mBegin == mEnd; }
    T* data() noexcept { return mBegin; }
    const T* data() const noexcept { return mBegin; }
    iterator begin() noexcept { return mBegin; }
    iterator end() noexcept { return mEnd; }
    const_iterator begin() const noexcept { return mBegin; }
    const_iterator end() const noexcept { return mEnd; }
    T& operator[](size_type i) noexcept { return mBegin[i]; }
    const T& operator[](size_type i) const noexcept { return mBegin[i]; }
    T& front() noexcept { return *mBegin; }
    const T& front() const noexcept { return *mBegin; }
    T& back() noexcept { return mEnd[-1]; }
    const T& back() const noexcept { return mEnd[-1]; }

    void push_back(const T& value)
    {
        if (mEnd == mCapEnd) {
            // Growing frees the block the value may live in.
            if (PointsInto(&value, mBegin, mEnd)) {
                T copy(value);
                push_back(copy);
                return;
            }
            reallocate(GrowCapacity(capacity(), size() + 1));
        }
        // The end moves only after the constructor returns, so a throwing copy does not count as
        // an element.
        new (mEnd) T(value);
        ++mEnd;
    }

    void reserve(size_type n)
    {
        if (n > capacity())
            reallocate(n);
    }

    void truncate(size_type n)
    {
        if (n < size()) {
            std::destroy(mBegin + n, mEnd);
            mEnd = mBegin + n;
        }
    }

    void clear() { truncate(0); }

    void resize(size_type n)
    {
        if (n > size()) {
            // Reserving first makes a growing capacity exactly n; insert then finds enough room
            // and does not apply its own growth rule.
            reserve(n);
            const T filler {};
            insert(mEnd, n - size(), filler);
        } else {
            truncate(n);
        }
    }

    iterator insert(iterator pos, size_type n, const T& value)
    {
        size_type index = static_cast<size_type>(pos - mBegin);
        if (n == 0)
            return pos;
        // Shifting or growing would move or free the value when it is one of ours.
        if (PointsInto(&value, mBegin, mEnd)) {
            T copy(value);
            return insert(pos, n, copy);
        }
        if (size() + n > capacity())
            reallocate(GrowCapacity(capacity(), size() + n));
        pos = mBegin + index;
        size_type tail = size() - index;
        // Slots past the old end must be constructed, those before it assigned. Inserting 2 at
        // index 1 of 5 leaves a tail of 4: elements 3 and 4 are constructed at 5 and 6, 1 and 2
        // shift to 3 and 4, then slots 1 and 2 are filled.
        if (tail > n) {
            std::uninitialized_copy(mEnd - n, mEnd, mEnd);
            std::copy_backward(pos, mEnd - n, mEnd);
            std::fill_n(pos, n, value);
        } else {
            // Inserting 4 at index 3 of 5 leaves a tail of 2: slots 5 and 6 get the value, the
            // tail is constructed at 7 and 8, then slots 3 and 4 are overwritten.
            std::uninitialized_fill_n(mEnd, n - tail, value);
            std::uninitialized_copy(pos, mEnd, pos + n);
            std::fill_n(pos, tail, value);
        }
        mEnd += n;
        return pos;
    }
    iterator insert(iterator pos, const T& value) { return insert(pos, 1, value); }

    iterator erase(iterator first, iterator last)
    {
        size_type index = static_cast<size_type>(first - mBegin);
        if (first != last) {
            // Erasing elements 1 and 2 of 5 moves 3 and 4 down to their places; truncate then
            // destroys the two leftover slots at the end.
            std::move(last, mEnd, first);
            truncate(size() - static_cast<size_type>(last - first));
        }
        return mBegin + index;
    }
    iterator erase(iterator pos) { return erase(pos, pos + 1); }

private:
    // Invariant: mBegin <= mEnd <= mCapEnd, with constructed elements up to mEnd and raw memory
    // from there on. All three are null until the first allocation.
    T* mBegin = nullptr;
    T* mEnd = nullptr;
    T* mCapEnd = nullptr;

    // Moves the elements into a fresh block of exactly newCapacity elements.
    void reallocate(size_type newCapacity)
    {
        T* block = allocator<T>::allocate(newCapacity);
        size_type keep = std::min(size(), newCapacity);
        // The old block is released only after all copies are made, so a throwing copy leaves the
        // vector as it was.
        try {
            UninitializedCopy(mBegin, keep, block);
        } catch (...) {
            allocator<T>::deallocate(block, newCapacity);
            throw;
        }
        if (mBegin)
            DestroyAndDeallocate(mBegin, size(), capacity());
        mBegin = block;
        mEnd = block + keep;
        mCapEnd = block + newCapacity;
    }

    // A fresh, empty block for n elements; the old elements are destroyed, not copied, because the
    // caller is about to overwrite them all.
    void allocate(size_type n)
    {
        T* block = allocator<T>::allocate(n);
        if (mBegin)
            DestroyAndDeallocate(mBegin, size(), capacity());
        mBegin = block;
        mEnd = block;
        mCapEnd = block + n;
    }
};

template <class T> void PushBackTo(const T& value, vector<T>& target)
{
    target.push_back(value);
}

} // namespace vorn

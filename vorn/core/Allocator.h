#pragma once

#include <cstddef>
#include <new>

namespace vorn {

// The allocator of the base library's containers: plain program heap, no pooling, so blocks can be
// handed between threads and freed anywhere.
template <class T> struct allocator {
    using value_type = T;

    allocator() = default;
    template <class U> constexpr allocator(const allocator<U>&) noexcept { }

    static T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    static void deallocate(T* p, std::size_t = 0) noexcept { ::operator delete(p); }

    template <class U> bool operator==(const allocator<U>&) const noexcept { return true; }
};

} // namespace vorn

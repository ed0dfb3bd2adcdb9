#pragma once

// The control block behind weak handles to a SharedObject: {object, use count, weak count}. The
// use count holds the strong references; the last one destroys the object. The weak count holds
// the weak handles plus one for the object itself; the last one gives the block back. Blocks come
// from a lock-free pool of kPoolSize, so creating and dropping handles never calls the heap and
// works from any thread.

#include <atomic>
#include <cstdint>

namespace vorn::mem {

class FixedPool;
class SharedObject;

class SharedCount {
public:
    static constexpr std::uint32_t kPoolSize = 4096;

    // {object, use 1, weak 1}; null when every block is in use.
    static SharedCount* Create(SharedObject* object);
    static FixedPool& Pool();

    SharedCount(const SharedCount&) = delete;
    SharedCount& operator=(const SharedCount&) = delete;

    // Weak to strong: the object with one more use, or null once the use count has reached 0 (a
    // count of 0 is never raised again, so a dying object cannot be revived).
    SharedObject* TryLock();
    // True only when this was the one strong reference; the use count is then 0 and the caller
    // owns the object's end.
    bool TryReleaseLast();
    // Drops a strong reference; the last one destroys the object.
    void Release();

    void AddWeak();
    // Drops a weak reference; the last one frees the block.
    void ReleaseWeak();
    // Back to the pool.
    void Free();

    SharedObject* Object() const { return mObject; }
    std::int32_t UseCount() const { return mUse.load(); }
    std::int32_t WeakCount() const { return mWeak.load(); }

private:
    explicit SharedCount(SharedObject* object)
        : mObject(object)
    {
    }
    ~SharedCount() = default;

    SharedObject* mObject;
    std::atomic<std::int32_t> mUse { 1 };
    std::atomic<std::int32_t> mWeak { 1 };
};

} // namespace vorn::mem

/*
 * Follows reference-counted objects whose counts live in separate blocks from a fixed pool. Strong
 * references keep the object alive, while weak handles keep only the block, which goes back to the
 * pool with the last of them. The tests therefore watch both a destruction counter and the number
 * of free blocks.
 */
#include "vorn/core/FixedPool.h"
#include "vorn/core/SharedObject.h"
#include "vorn/core/SharedRef.h"
#include "vorn/core/WeakRef.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using vorn::mem::SharedCount;
using vorn::mem::SharedRef;
using vorn::mem::WeakRef;

namespace {

// Counts its destruction in an integer outside itself, which must outlive the object and can be
// read after its end.
struct Playing : vorn::mem::SharedObject {
    explicit Playing(int* destroyed)
        : mDestroyed(destroyed)
    {
    }
    ~Playing() override { ++*mDestroyed; }
    int* mDestroyed;
};

} // namespace

TEST(SharedCount, WeakHandlesReachTheObjectOnlyWhileItIsHeld)
{
    const auto freeBefore = SharedCount::Pool().FreeCount();
    int destroyed = 0;
    // A new object already carries one strong reference; Adopt takes that one over without raising
    // the count.
    auto owner = SharedRef<Playing>::Adopt(new Playing(&destroyed));
    SharedCount* count = owner->Count();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(SharedCount::Pool().FreeCount(), freeBefore - 1);

    WeakRef<Playing> weak(owner.Get());
    WeakRef<Playing> copy = weak;
    // The two handles make 2, and the strong side holds one more, which goes when the owner lets
    // go below.
    EXPECT_EQ(count->WeakCount(), 3);
    {
        auto locked = copy.Lock();
        ASSERT_TRUE(locked);
        EXPECT_EQ(locked.Get(), owner.Get());
        EXPECT_EQ(count->UseCount(), 2);
    }
    EXPECT_EQ(count->UseCount(), 1);

    // The count pointer stays readable after this, because the two weak handles still keep the
    // block.
    owner.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(weak.Expired());
    EXPECT_FALSE(weak.Lock());
    EXPECT_EQ(count->UseCount(), 0); // a dead count is never raised again
    EXPECT_EQ(count->WeakCount(), 2);

    weak.Reset();
    EXPECT_EQ(SharedCount::Pool().FreeCount(), freeBefore - 1);
    copy.Reset(); // the last weak handle gives the block back
    EXPECT_EQ(SharedCount::Pool().FreeCount(), freeBefore);
}

TEST(SharedCount, TryReleaseLastOnlyForTheOneStrongReference)
{
    int destroyed = 0;
    auto* object = new Playing(&destroyed);
    SharedCount* count = object->Count();
    WeakRef<Playing> weak(object);
    {
        auto second = weak.Lock();
        // A failed attempt must leave the count of 2 as it was.
        EXPECT_FALSE(count->TryReleaseLast());
        EXPECT_EQ(count->UseCount(), 2);
    }
    EXPECT_TRUE(count->TryReleaseLast());
    EXPECT_EQ(count->UseCount(), 0);
    EXPECT_FALSE(weak.Lock());
    EXPECT_EQ(destroyed, 0); // the caller now owns the end
    delete object;
    EXPECT_EQ(destroyed, 1);
}

TEST(SharedCount, ObjectsBeyondThePoolHaveNoWeakHandles)
{
    int destroyed = 0;
    std::vector<SharedRef<Playing>> held;
    const auto available = SharedCount::Pool().FreeCount();
    // Uses up every block, so the next object gets none.
    for (int i = 0; i < available; ++i)
        held.push_back(SharedRef<Playing>::Adopt(new Playing(&destroyed)));

    auto orphan = SharedRef<Playing>::Adopt(new Playing(&destroyed));
    // Without a block the object still lives and dies by its strong reference; only weak access is
    // lost.
    EXPECT_EQ(orphan->Count(), nullptr);
    WeakRef<Playing> weak(orphan.Get());
    EXPECT_TRUE(weak.Empty());
    EXPECT_FALSE(weak.Lock());
    orphan.Reset();
    EXPECT_EQ(destroyed, 1);

    // Destroying one object frees its block for the next one made.
    held.pop_back();
    auto late = SharedRef<Playing>::Adopt(new Playing(&destroyed));
    EXPECT_NE(late->Count(), nullptr);
    held.clear();
    late.Reset();
    EXPECT_EQ(SharedCount::Pool().FreeCount(), available);
}

TEST(SharedCount, LockingRacesTheLastReleaseSafely)
{
    for (int round = 0; round < 200; ++round) {
        int destroyed = 0;
        auto owner = SharedRef<Playing>::Adopt(new Playing(&destroyed));
        WeakRef<Playing> weak(owner.Get());
        // The thread holds its own weak handle by copy, so the block outlives the owner's release.
        std::thread locker([weak] {
            for (int i = 0; i < 50; ++i) {
                if (auto strong = weak.Lock()) {
                    // As long as a locked reference is held, the destructor must not have run.
                    EXPECT_EQ(*strong->mDestroyed, 0);
                }
            }
        });
        owner.Reset();
        locker.join();
        // Either thread may destroy the object, so the counter is read only after the join.
        EXPECT_EQ(destroyed, 1);
    }
}

/*
 * Checks objects that carry their own reference count for boost::intrusive_ptr. A new object
 * starts at zero, each holder adds one, and the release that brings the count back to zero calls
 * Destroy, which deletes the object unless a type overrides it.
 */
#include "vorn/core/GCRefable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Tracked : Zeth::GCRefable {
    explicit Tracked(int* destroyed)
        : mDestroyed(destroyed)
    {
    }
    ~Tracked() override { ++*mDestroyed; }
    int* mDestroyed;
};

// Ends in a way of its own instead of being deleted, like objects that live in pools.
struct Recycled : Zeth::GCRefable {
    void Destroy() override { ++mRecycled; }
    int mRecycled = 0;
};

} // namespace

TEST(GCRefable, LastHolderDestroysOnceAndSelfAssignmentKeepsTheObject)
{
    int destroyed = 0;
    auto* raw = new Tracked(&destroyed);
    EXPECT_EQ(raw->RefCount(), 0);
    {
        boost::intrusive_ptr<Tracked> holder(raw);
        // The pointer takes the new reference before it drops the old one, so the count goes 1, 2,
        // 1. The other order would pass through zero and destroy the object.
        holder = raw; // the only holder assigned the object it holds
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(holder->RefCount(), 1);
        boost::intrusive_ptr<Tracked> copy = holder;
        EXPECT_EQ(raw->RefCount(), 2);
        holder.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(GCRefable, CopyStartsUnheldAndDestroyCanBeReplaced)
{
    Recycled original;
    boost::intrusive_ptr<Recycled> holder(&original);
    // The count belongs to the object and not to its value; a copied count of 1 would stand for a
    // holder that does not exist.
    Recycled copy(original);
    EXPECT_EQ(copy.RefCount(), 0);
    holder.reset();
    EXPECT_EQ(original.mRecycled, 1);
}

TEST(GCRefable, HoldersOnManyThreadsDestroyExactlyOnce)
{
    int destroyed = 0;
    boost::intrusive_ptr<Tracked> shared(new Tracked(&destroyed));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread's reference is taken here, before shared lets go below, so the object cannot
        // end early.
        threads.emplace_back([copy = shared]() mutable {
            for (int i = 0; i < 10000; ++i) {
                boost::intrusive_ptr<Tracked> local = copy;
                copy = local;
            }
        });
    }
    shared.reset();
    for (auto& thread : threads)
        thread.join();
    // The plain int can be read here because the threads have been joined.
    EXPECT_EQ(destroyed, 1);
}

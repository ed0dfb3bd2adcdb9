/*
 * Checks a pool that hands out equal-sized elements from storage the caller owns. Alloc returns
 * null once the pool is empty, Free gives an element back for the next Alloc, and FreeCount
 * follows both. The last test has several threads take and return elements at once and then counts
 * what is left.
 */
#include "vorn/core/FixedPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

TEST(FixedPool, HandsOutEveryElementOnceThenNull)
{
    std::vector<std::uint32_t> storage(4096 * 3);
    vorn::mem::FixedPool pool(3 * sizeof(std::uint32_t), 4096, storage.data());
    EXPECT_EQ(pool.Mask(), 8191u);

    std::vector<void*> taken;
    for (int i = 0; i < 4096; ++i)
        taken.push_back(pool.Alloc());
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.FreeCount(), 0);
    // A fresh pool goes through the storage in address order, each element three 32-bit words
    // after the one before.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(taken[i], storage.data() + 3 * i);

    pool.Free(taken[1234]);
    EXPECT_EQ(pool.FreeCount(), 1);
    EXPECT_EQ(pool.Alloc(), taken[1234]);
    EXPECT_EQ(pool.Alloc(), nullptr);
}

TEST(FixedPool, MaskIsAboveTheLargestIndexPlusOne)
{
    struct Case {
        std::uint32_t count, mask;
    };
    // The mask is the smallest number of the form 2^n - 1 that is greater than the count: 6 gives
    // 7, but 7 needs 15.
    for (Case c : { Case { 1, 3 }, Case { 2, 3 }, Case { 3, 7 }, Case { 6, 7 }, Case { 7, 15 } }) {
        std::vector<std::uint32_t> storage(c.count);
        vorn::mem::FixedPool pool(sizeof(std::uint32_t), c.count, storage.data());
        EXPECT_EQ(pool.Mask(), c.mask) << c.count;
    }
}

TEST(FixedPool, ThreadsNeverShareAnElement)
{
    constexpr int kThreads = 4;
    constexpr std::uint32_t kCount = 8;
    std::vector<std::uint64_t> storage(kCount);
    vorn::mem::FixedPool pool(sizeof(std::uint64_t), kCount, storage.data());
    std::vector<std::thread> threads;
    std::atomic<int> clashes { 0 };
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                auto* element = static_cast<std::uint64_t*>(pool.Alloc());
                if (!element)
                    continue;
                // The mark is atomic, so two threads given the same element would show up as a
                // clash instead of racing on plain memory.
                std::atomic_ref<std::uint64_t> mark(*element);
                mark.store(0xabcd0000u + t);
                // Gives another thread the chance to overwrite the mark while this one still holds
                // the element.
                std::this_thread::yield();
                if (mark.load() != 0xabcd0000u + t)
                    ++clashes;
                pool.Free(element);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(pool.FreeCount(), static_cast<std::int32_t>(kCount));
    std::vector<void*> all;
    for (std::uint32_t i = 0; i < kCount; ++i)
        all.push_back(pool.Alloc());
    EXPECT_EQ(pool.Alloc(), nullptr);
    // Sorting puts equal pointers side by side, where unique would find an element handed out
    // twice.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
}

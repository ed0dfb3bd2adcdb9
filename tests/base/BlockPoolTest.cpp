/*
 * Checks a pool that hands out items of one size from larger blocks: how the items lie in memory,
 * which freed item comes back first, and how one static call empties the pools that are still
 * alive.
 */
#include "vorn/core/BlockPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

TEST(BlockPool, FillsABlockBeforeTakingTheNextAndReusesTheLastFreedItem)
{
    BlockPool pool(24, 256, "Test");
    std::vector<char*> items;
    for (int i = 0; i < 256; ++i)
        items.push_back(static_cast<char*>(pool.Alloc()));
    // Items lie end to end: with 24 bytes each, item 255 starts 6120 bytes after item 0.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(items[i], items[0] + i * 24) << i;

    char* next = static_cast<char*>(pool.Alloc()); // the 257th: a new block
    EXPECT_TRUE(next < items[0] || next >= items[0] + 256 * 24);
    EXPECT_EQ(pool.ItemsInUse(), 257u);

    pool.Free(items[10]);
    pool.Free(items[20]);
    // Freed items come back last in, first out, and before any unused place in the new block.
    EXPECT_EQ(pool.Alloc(), items[20]);
    EXPECT_EQ(pool.Alloc(), items[10]);
    EXPECT_EQ(pool.ItemsInUse(), 257u);
}

TEST(BlockPool, SmallItemsAreRaisedToAPointerWidth)
{
    BlockPool tiny(1, 4, "Tiny");
    EXPECT_EQ(tiny.ItemSize(), sizeof(void*));
    // Sizes round up to whole pointers: where a pointer has 8 bytes, 1 becomes 8 and 9 becomes 16.
    BlockPool odd(sizeof(void*) + 1, 4, "Odd");
    EXPECT_EQ(odd.ItemSize(), 2 * sizeof(void*));
    auto* a = static_cast<char*>(odd.Alloc());
    auto* b = static_cast<char*>(odd.Alloc());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alignof(void*), 0u);
    EXPECT_EQ(b - a, static_cast<std::ptrdiff_t>(2 * sizeof(void*)));
}

TEST(BlockPool, FreeBlocksEmptiesEveryPoolWhicheverOrderTheyGo)
{
    auto first = std::make_unique<BlockPool>(16, 8, "First");
    auto second = std::make_unique<BlockPool>(16, 8, "Second");
    auto third = std::make_unique<BlockPool>(16, 8, "Third");
    // Twenty items at eight to a block make each pool span three blocks.
    for (auto* pool : { first.get(), second.get(), third.get() })
        for (int i = 0; i < 20; ++i)
            pool->Alloc();

    // Not the newest pool: the chain must still reach the older one behind it.
    second.reset();
    BlockPool::FreeBlocks();
    EXPECT_EQ(first->ItemsInUse(), 0u);
    EXPECT_EQ(third->ItemsInUse(), 0u);

    // Usable again after the release.
    std::set<void*> fresh { first->Alloc(), first->Alloc() };
    EXPECT_EQ(fresh.size(), 2u);
}

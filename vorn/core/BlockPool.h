#pragma once

// A growing pool of equal items, carved out of blocks taken from the heap one at a time, so that
// many small records (subscriber slots, particles) cost no heap call each. Freed items are kept
// for reuse, last freed first. The pool has no lock: its user serialises Alloc and Free.
//
// Every pool is on one global chain so that the application can free all pools' memory at the end
// of its shutdown (FreeBlocks). Pools join and leave the chain on the thread that starts and ends
// the program.

#include <cstddef>

class BlockPool {
public:
    BlockPool() = default;
    BlockPool(std::size_t itemSize, std::size_t itemsPerBlock, const char* name);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Items are at least a pointer wide (a free item holds the free-list link) and a whole number
    // of pointers, so items stay pointer-aligned inside their blocks.
    void Init(std::size_t itemSize, std::size_t itemsPerBlock, const char* name);

    // Throws std::bad_alloc, like new, when the heap cannot give a new block; nothing changes then.
    void* Alloc();
    void Free(void* item);
    // Gives every block back to the heap; items handed out before are gone.
    void FreeAll();
    // FreeAll on every pool of the chain.
    static void FreeBlocks();

    std::size_t ItemSize() const { return mItemSize; }
    std::size_t ItemsInUse() const { return mItemsInUse; }
    const char* Name() const { return mName; }

private:
    struct FreeItem {
        FreeItem* next;
    };
    struct Block {
        Block* next;
    };

    BlockPool* mNextPool = nullptr;
    FreeItem* mFreeList = nullptr;
    std::size_t mItemsInUse = 0;
    std::size_t mItemSize = 0;
    std::size_t mBlockBytes = 0;
    std::size_t mUsedBytes = 0;
    Block* mBlocks = nullptr;
    const char* mName = "";
    bool mChained = false;
};

#include "vorn/core/BlockPool.h"

#include <algorithm>
#include <new>

namespace {

constinit BlockPool* gPools = nullptr;

constexpr std::size_t kWord = sizeof(void*);

} // namespace

BlockPool::BlockPool(std::size_t itemSize, std::size_t itemsPerBlock, const char* name)
{
    Init(itemSize, itemsPerBlock, name);
}

BlockPool::~BlockPool()
{
    FreeAll();
    // Static pools go in reverse order of construction, so this is normally the head; a pool that
    // lives shorter than the others must not cut the chain behind it.
    for (BlockPool** link = &gPools; *link; link = &(*link)->mNextPool) {
        if (*link == this) {
            *link = mNextPool;
            break;
        }
    }
}

void BlockPool::Init(std::size_t itemSize, std::size_t itemsPerBlock, const char* name)
{
    FreeAll();
    mItemSize = (std::max(itemSize, kWord) + kWord - 1) / kWord * kWord;
    mBlockBytes = mItemSize * std::max<std::size_t>(itemsPerBlock, 1);
    mUsedBytes = mBlockBytes;
    mName = name ? name : "";
    if (!mChained) {
        mNextPool = gPools;
        gPools = this;
        mChained = true;
    }
}

void* BlockPool::Alloc()
{
    if (mFreeList) {
        FreeItem* item = mFreeList;
        mFreeList = item->next;
        ++mItemsInUse;
        return item;
    }
    if (mUsedBytes >= mBlockBytes) {
        auto* block = static_cast<Block*>(::operator new(sizeof(Block) + mBlockBytes));
        block->next = mBlocks;
        mBlocks = block;
        mUsedBytes = 0;
    }
    // Items follow the block's link word, which keeps them as aligned as a pointer.
    void* item = reinterpret_cast<char*>(mBlocks + 1) + mUsedBytes;
    mUsedBytes += mItemSize;
    ++mItemsInUse;
    return item;
}

void BlockPool::Free(void* item)
{
    auto* freed = static_cast<FreeItem*>(item);
    freed->next = mFreeList;
    mFreeList = freed;
    --mItemsInUse;
}

void BlockPool::FreeAll()
{
    while (mBlocks) {
        Block* next = mBlocks->next;
        ::operator delete(mBlocks);
        mBlocks = next;
    }
    mFreeList = nullptr;
    mItemsInUse = 0;
    mUsedBytes = mBlockBytes;
}

void BlockPool::FreeBlocks()
{
    for (BlockPool* pool = gPools; pool; pool = pool->mNextPool)
        pool->FreeAll();
}

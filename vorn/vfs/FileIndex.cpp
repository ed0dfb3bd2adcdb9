#include "vorn/vfs/FileIndex.h"

#include "vorn/core/Path.h"
#include "vorn/vfs/DirNode.h"
#include "vorn/vfs/FileEntry.h"
#include "vorn/vfs/MountRoot.h"

#include <new>
#include <utility>
#include <vector>

namespace vorn::vfs {

namespace {

constexpr std::size_t kNodesPerBlock = 1024;
// Many paths go in in the order of their buckets and then of the rest of their hashes, sorted by
// the digits of that order, each of half its bits.
constexpr int kDigitBits = IndexNode::kMountShift / 2;

std::uint32_t HashOf(const char* path, std::size_t& length)
{
    return PathHash(path, length) & IndexNode::kHashMask;
}

// Orders a path against the path of an entry relative to the folder stop: component by component
// from the file name upwards, a shorter component first, then by folded text; a path that runs out
// of components first comes first. Separators of either kind split the path.
int ComparePath(const char* path, std::size_t length, const FileEntry& entry, const DirNode* stop)
{
    std::size_t end = length;
    const nstd::string* name = &entry.name;
    const DirNode* folder = entry.parent;
    for (;;) {
        std::size_t start = end;
        while (start > 0 && !IsPathSeparator(path[start - 1]))
            --start;
        std::size_t componentLength = end - start;
        if (componentLength != name->size())
            return componentLength < name->size() ? -1 : 1;
        if (int order = PathCompareN(path + start, name->c_str(), static_cast<int>(componentLength)))
            return order;
        bool pathLeft = start > 0;
        bool entryLeft = folder && folder != stop;
        if (!pathLeft || !entryLeft)
            return pathLeft - entryLeft;
        end = start - 1;
        name = &folder->name;
        folder = folder->parent;
    }
}

// One pass of a stable counting sort: the items of from, in the order of their digits, into to.
template <class Digit>
void SortByDigit(const std::vector<std::size_t>& from, std::vector<std::size_t>& to, Digit digit)
{
    std::vector<std::size_t> starts(std::size_t { 1 } << kDigitBits, 0);
    for (std::size_t item : from)
        ++starts[digit(item)];
    std::size_t start = 0;
    for (std::size_t& count : starts)
        start += std::exchange(count, start);
    for (std::size_t item : from)
        to[starts[digit(item)]++] = item;
}

} // namespace

FileIndex::FileIndex(const MountRoot* roots)
    : mRoots(roots)
    , mBuckets(std::make_unique<nstd::AATree[]>(kBuckets))
    , mNodes(sizeof(IndexNode), kNodesPerBlock, "vfs index")
{
}

int FileIndex::Compare(const char* path, std::size_t length, std::uint32_t hash, const IndexNode& node) const
{
    if (hash != node.Hash())
        return hash < node.Hash() ? -1 : 1;
    return ComparePath(path, length, *node.entry, mRoots[node.MountNumber()].node);
}

IndexNode* FileIndex::Search(
    const char* path, std::size_t length, std::uint32_t hash, nstd::AATree::Node*& parent, int& side) const
{
    parent = nullptr;
    side = nstd::AATree::Left;
    nstd::AATree::Node* node = mBuckets[hash & (kBuckets - 1)].Root();
    while (node) {
        IndexNode* record = reinterpret_cast<IndexNode*>(node);
        int order = Compare(path, length, hash, *record);
        if (order == 0)
            return record;
        parent = node;
        side = order < 0 ? nstd::AATree::Left : nstd::AATree::Right;
        node = order < 0 ? node->left : node->right;
    }
    return nullptr;
}

bool FileIndex::Insert(const char* path, FileEntry* entry, unsigned mountNumber)
{
    std::size_t length = 0;
    const std::uint32_t hash = HashOf(path, length);
    return Insert(path, length, hash, entry, mountNumber);
}

bool FileIndex::Insert(
    const char* path, std::size_t length, std::uint32_t hash, FileEntry* entry, unsigned mountNumber)
{
    std::uint32_t mountBits = static_cast<std::uint32_t>(mountNumber) << IndexNode::kMountShift;
    nstd::AATree::Node* parent;
    int side;
    if (IndexNode* found = Search(path, length, hash, parent, side)) {
        found->entry = entry;
        found->key = hash | mountBits;
        return true;
    }
    IndexNode* node = new (mNodes.Alloc()) IndexNode { {}, hash | mountBits, entry };
    mBuckets[hash & (kBuckets - 1)].InsertFixup(parent, side, &node->link);
    return false;
}

void FileIndex::InsertAll(const vorn::vector<IndexedPath>& paths, unsigned mountNumber)
{
    std::vector<std::uint32_t> hashes(paths.size());
    std::vector<std::size_t> lengths(paths.size());
    std::vector<std::size_t> inPathOrder(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        hashes[i] = HashOf(paths[i].path, lengths[i]);
        inPathOrder[i] = i;
    }
    // A radix sort in two stable passes, the low digit first: of equal paths the later stays the
    // later, and no pass compares two paths.
    const auto order = [&](std::size_t at) {
        return (hashes[at] & (kBuckets - 1)) << (IndexNode::kMountShift - kBucketBits)
            | hashes[at] >> kBucketBits;
    };
    std::vector<std::size_t> byLowDigit(paths.size());
    std::vector<std::size_t> sorted(paths.size());
    SortByDigit(
        inPathOrder, byLowDigit, [&](std::size_t at) { return order(at) & ((1u << kDigitBits) - 1); });
    SortByDigit(byLowDigit, sorted, [&](std::size_t at) { return order(at) >> kDigitBits; });
    for (std::size_t at : sorted)
        Insert(paths[at].path, lengths[at], hashes[at], paths[at].entry, mountNumber);
}

const IndexNode* FileIndex::Find(const char* path) const
{
    std::size_t length = 0;
    std::uint32_t hash = HashOf(path, length);
    nstd::AATree::Node* parent;
    int side;
    return Search(path, length, hash, parent, side);
}

void FileIndex::Clear()
{
    mBuckets = std::make_unique<nstd::AATree[]>(kBuckets);
    mNodes.FreeAll();
}

} // namespace vorn::vfs

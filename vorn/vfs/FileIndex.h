#pragma once

// The hashed index of every mounted file: 256 buckets, each an AA tree ordered by path hash and then
// by the path itself. A lookup costs one hash, one bucket and one tree search; the path of a node
// is never stored, it is read back from its entry's folder chain up to the node's mount root.

#include "vorn/core/AATree.h"
#include "vorn/core/BlockPool.h"
#include "vorn/core/Vector.h"
#include "vorn/vfs/IndexNode.h"

#include <cstddef>
#include <memory>

namespace vorn::vfs {

struct DirNode;
struct MountRoot;

// A path to index and the file it names.
struct IndexedPath {
    const char* path;
    FileEntry* entry;
};

class FileIndex {
public:
    // roots: the mount roots, whose tree nodes end the path of each node.
    explicit FileIndex(const MountRoot* roots);
    ~FileIndex() { Clear(); }
    FileIndex(const FileIndex&) = delete;
    FileIndex& operator=(const FileIndex&) = delete;

    // Makes path (relative to mount root mountNumber) name the entry. True when it replaced a file
    // mounted earlier.
    bool Insert(const char* path, FileEntry* entry, unsigned mountNumber);
    // Inserts every path as Insert does, a later one of two equal paths winning, but in the order
    // of their buckets and hashes: each tree then grows along one edge, which stays in the cache,
    // and its nodes come to lie side by side, where inserts in the order of the paths reach all
    // over memory.
    void InsertAll(const vorn::vector<IndexedPath>& paths, unsigned mountNumber);
    // The node of the path; null when no file has it.
    const IndexNode* Find(const char* path) const;
    void Clear();

private:
    static constexpr int kBucketBits = 8;
    static constexpr int kBuckets = 1 << kBucketBits;

    bool Insert(
        const char* path, std::size_t length, std::uint32_t hash, FileEntry* entry, unsigned mountNumber);
    // The node equal to the path, or the place below which it belongs (parent, side).
    IndexNode* Search(const char* path, std::size_t length, std::uint32_t hash, nstd::AATree::Node*& parent,
        int& side) const;
    int Compare(const char* path, std::size_t length, std::uint32_t hash, const IndexNode& node) const;

    const MountRoot* mRoots;
    std::unique_ptr<nstd::AATree[]> mBuckets;
    // Nodes sit together in pool blocks, so a search touches few cache lines.
    BlockPool mNodes;
};

} // namespace vorn::vfs

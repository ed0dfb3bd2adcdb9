#pragma once

#include <cstdint>

namespace nstd {

// A balanced search tree (AA tree) over nodes embedded at the start of the callers' records. The
// tree knows no keys: callers search from Root() and insert at the place their search ended.
class AATree {
public:
    struct Node {
        Node* parent;
        Node* left;
        Node* right;
        std::int32_t level;
    };

    enum Side { Left = 0, Right = 1 };

    AATree() = default;
    AATree(const AATree&) = delete;
    AATree& operator=(const AATree&) = delete;

    Node* Root() const noexcept { return mRoot; }
    bool Empty() const noexcept { return mRoot == nullptr; }

    // Links node as a new leaf below parent (as the root when parent is null) and rebalances.
    void InsertFixup(Node* parent, int side, Node* node);
    void Erase(Node* node);

    Node* First() const noexcept;
    static Node* Next(Node* node) noexcept;

private:
    Node* mRoot = nullptr;

    void ReplaceChild(Node* parent, Node* old, Node* now) noexcept;
    Node* Skew(Node* node) noexcept;
    Node* Split(Node* node) noexcept;
    Node* RebalanceAfterErase(Node* node) noexcept;
};

} // namespace nstd

/*
 * Keeps the tree balanced by node levels: a leaf has level 1 and a missing child counts as 0. Skew
 * and Split each inspect one node, rotate if needed and return the subtree's new top, so insertion
 * and erasure climb to the root through the parent of whatever comes back. Keys are never
 * compared; the order is the one callers chose when inserting.
 */
#include "vorn/core/AATree.h"

#include <algorithm>

namespace nstd {

namespace {

std::int32_t LevelOf(const AATree::Node* node)
{
    return node ? node->level : 0;
}

AATree::Node* Leftmost(AATree::Node* node)
{
    while (node->left)
        node = node->left;
    return node;
}

} // namespace

void AATree::ReplaceChild(Node* parent, Node* old, Node* now) noexcept
{
    if (!parent)
        mRoot = now;
    else if (parent->left == old)
        parent->left = now;
    else
        parent->right = now;
}

// A left child on its parent's level becomes the parent.
AATree::Node* AATree::Skew(Node* node) noexcept
{
    Node* left = node->left;
    if (!left || left->level != node->level)
        return node;
    node->left = left->right;
    if (left->right)
        left->right->parent = node;
    left->right = node;
    left->parent = node->parent;
    ReplaceChild(node->parent, node, left);
    node->parent = left;
    return left;
}

// Two right links on one level: the middle node moves up a level.
AATree::Node* AATree::Split(Node* node) noexcept
{
    Node* right = node->right;
    // Inserting 1, 2, 3 in ascending order makes a chain of three level 1 nodes; here 2 rises to
    // level 2 with 1 and 3 below it.
    if (!right || !right->right || right->right->level != node->level)
        return node;
    node->right = right->left;
    if (right->left)
        right->left->parent = node;
    right->left = node;
    right->parent = node->parent;
    ReplaceChild(node->parent, node, right);
    node->parent = right;
    ++right->level;
    return right;
}

void AATree::InsertFixup(Node* parent, int side, Node* node)
{
    node->parent = parent;
    node->left = nullptr;
    node->right = nullptr;
    node->level = 1;
    if (!parent) {
        mRoot = node;
        return;
    }
    (side == Left ? parent->left : parent->right) = node;

    for (Node* at = parent; at;)
        at = Split(Skew(at))->parent;
}

AATree::Node* AATree::RebalanceAfterErase(Node* node) noexcept
{
    // A node may stand only one level above its lower child: at level 2 with its left child gone,
    // min(0, 1) + 1 = 1, so it drops to 1.
    std::int32_t wanted = std::min(LevelOf(node->left), LevelOf(node->right)) + 1;
    if (wanted < node->level) {
        node->level = wanted;
        if (node->right && wanted < node->right->level)
            node->right->level = wanted;
    }
    node = Skew(node);
    // Lowering can leave left links within one level along the right side; they are skewed first
    // because Split looks only at right links.
    if (node->right) {
        Skew(node->right);
        if (node->right->right)
            Skew(node->right->right);
    }
    node = Split(node);
    if (node->right)
        Split(node->right);
    return node;
}

void AATree::Erase(Node* node)
{
    // The node actually unlinked has at most one child; a node with two is replaced by its
    // in-order successor, which takes its place and level.
    Node* gone = (node->left && node->right) ? Leftmost(node->right) : node;
    Node* child = gone->left ? gone->left : gone->right;
    Node* fixFrom = gone->parent;
    if (child)
        child->parent = gone->parent;
    ReplaceChild(gone->parent, gone, child);

    if (gone != node) {
        if (fixFrom == node)
            fixFrom = gone;
        // The successor is already unlinked here, so if it was node's own right child, node->right
        // now holds that successor's former child.
        gone->left = node->left;
        gone->right = node->right;
        gone->parent = node->parent;
        gone->level = node->level;
        if (gone->left)
            gone->left->parent = gone;
        if (gone->right)
            gone->right->parent = gone;
        ReplaceChild(node->parent, node, gone);
    }
    // With the links cleared, Next on an erased node gives null; an iterating caller must fetch
    // the successor first.
    node->parent = node->left = node->right = nullptr;

    for (Node* at = fixFrom; at;)
        at = RebalanceAfterErase(at)->parent;
}

AATree::Node* AATree::First() const noexcept
{
    return mRoot ? Leftmost(mRoot) : nullptr;
}

AATree::Node* AATree::Next(Node* node) noexcept
{
    if (node->right)
        return Leftmost(node->right);
    while (node->parent && node->parent->right == node)
        node = node->parent;
    return node->parent;
}

} // namespace nstd

/*
 * Tests an intrusive AA tree, a balanced search tree whose nodes carry a level. The tree links
 * nodes that sit inside the caller's records and knows nothing of keys, so Insert searches for the
 * place itself and hands it to InsertFixup. CheckSubtree then verifies the level rules and counts
 * the nodes, while Walk reads the keys back in order.
 */
#include "vorn/core/AATree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using nstd::AATree;

namespace {

// The node must stay the first member, because KeyOf casts a node's address straight to its
// record.
struct Record {
    AATree::Node node;
    int key;
};

int KeyOf(const AATree::Node* node)
{
    return reinterpret_cast<const Record*>(node)->key;
}

// Searches the way the tree's users do and inserts at the place found.
void Insert(AATree& tree, Record& record)
{
    // In an empty tree the loop does not run, and the null parent makes the node the root. Equal
    // keys go right, after those already there.
    AATree::Node* parent = nullptr;
    int side = AATree::Left;
    for (AATree::Node* at = tree.Root(); at;) {
        parent = at;
        side = record.key < KeyOf(at) ? AATree::Left : AATree::Right;
        at = side == AATree::Left ? at->left : at->right;
    }
    tree.InsertFixup(parent, side, &record.node);
}

// A missing child counts as level 0, which forces a node without children to level 1 in the checks
// below.
int Level(const AATree::Node* node)
{
    return node ? node->level : 0;
}

// Checks the AA rules and the parent links below node; returns the number of nodes.
int CheckSubtree(const AATree::Node* node, const AATree::Node* parent)
{
    if (!node)
        return 0;
    EXPECT_EQ(node->parent, parent);
    EXPECT_EQ(Level(node->left), node->level - 1) << "left child of " << KeyOf(node);
    EXPECT_TRUE(Level(node->right) == node->level || Level(node->right) == node->level - 1)
        << "right child of " << KeyOf(node);
    if (node->right) {
        // A right child may share its parent's level, but two such links in a row are not allowed.
        EXPECT_LT(Level(node->right->right), node->level) << "right grandchild of " << KeyOf(node);
    }
    return 1 + CheckSubtree(node->left, node) + CheckSubtree(node->right, node);
}

std::vector<int> Walk(const AATree& tree)
{
    std::vector<int> keys;
    for (AATree::Node* at = tree.First(); at; at = AATree::Next(at))
        keys.push_back(KeyOf(at));
    return keys;
}

} // namespace

TEST(AATree, AscendingInsertsStayBalancedAndOrdered)
{
    AATree tree;
    EXPECT_EQ(tree.First(), nullptr);
    Record records[7];
    // Ascending keys go to the right end each time, which would turn an unbalanced tree into a
    // list.
    for (int i = 0; i < 7; ++i) {
        records[i].key = i + 1;
        Insert(tree, records[i]);
        EXPECT_EQ(CheckSubtree(tree.Root(), nullptr), i + 1);
    }
    EXPECT_EQ(Walk(tree), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(tree.Root()->parent, nullptr);
}

TEST(AATree, RandomInsertsAndErasesKeepTheRules)
{
    std::mt19937 generator(7);
    std::vector<int> keys(300);
    for (int i = 0; i < 300; ++i)
        keys[i] = i;
    std::shuffle(keys.begin(), keys.end(), generator);

    auto records = std::make_unique<Record[]>(300);
    AATree tree;
    for (int i = 0; i < 300; ++i) {
        records[i].key = keys[i];
        Insert(tree, records[i]);
    }
    EXPECT_EQ(CheckSubtree(tree.Root(), nullptr), 300);

    // Starts sorted and stays so as keys are erased, so it is also the expected walk.
    std::vector<int> remaining;
    for (int i = 0; i < 300; ++i)
        remaining.push_back(i);
    // These are indices of records, not keys: records[i] holds keys[i].
    std::vector<int> order(300);
    for (int i = 0; i < 300; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), generator);
    for (int n = 0; n < 300; ++n) {
        Record& gone = records[order[n]];
        tree.Erase(&gone.node);
        remaining.erase(std::find(remaining.begin(), remaining.end(), gone.key));
        ASSERT_EQ(CheckSubtree(tree.Root(), nullptr), 299 - n);
        // The full walk is compared only at every 37th erase, from n = 0 to n = 296.
        if (n % 37 == 0) {
            ASSERT_EQ(Walk(tree), remaining);
        }
    }
    EXPECT_TRUE(tree.Empty());
}

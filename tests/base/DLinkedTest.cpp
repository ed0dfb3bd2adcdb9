/*
 * Checks an intrusive circular list in which a bare link serves as the sentinel and the items are
 * links themselves. Each test builds one or two rings, relinks their members and compares the
 * order that Values reads back. Values also verifies the backward links, so a change that mends
 * only one direction fails here.
 */
#include "vorn/core/DLinked.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item : Zeth::DLinked<Item> {
    explicit Item(int v)
        : value(v)
    {
    }
    int value;
};

using Link = Zeth::DLinked<Item>;

// Walks the ring forwards from the sentinel and checks that the backward links agree.
std::vector<int> Values(Link& head)
{
    std::vector<int> values;
    // The end is recognised by address before Owner() is called, since the sentinel is a bare Link
    // with no Item around it.
    for (Link* link = head.Next(); link != &head; link = link->Next()) {
        EXPECT_EQ(link->Next()->Prev(), link);
        values.push_back(link->Owner()->value);
    }
    // The loop checks the links back to each item, not the first item's link back to the sentinel;
    // for an empty ring this is the only check.
    EXPECT_EQ(head.Next()->Prev(), &head);
    return values;
}

} // namespace

TEST(DLinked, LinkUnlinkAndMove)
{
    Link head;
    Item a(1), b(2), c(3);
    a.LinkBefore(&head);
    c.LinkBefore(&head);
    b.LinkAfter(&a);
    EXPECT_EQ(Values(head), (std::vector<int> { 1, 2, 3 }));

    // Unlink returns the former successor, and repeating it on a free link changes nothing.
    EXPECT_EQ(b.Unlink(), &c);
    EXPECT_TRUE(b.IsSelfLinked());
    b.Unlink();
    EXPECT_TRUE(b.IsSelfLinked());
    EXPECT_EQ(Values(head), (std::vector<int> { 1, 3 }));

    a.MoveBefore(&c); // c leaves its place and goes before a
    EXPECT_EQ(Values(head), (std::vector<int> { 3, 1 }));
    head.MoveBefore(&b); // appends the free b
    EXPECT_EQ(Values(head), (std::vector<int> { 3, 1, 2 }));
}

TEST(DLinked, PushFrontTakesTheLinkFromAnyList)
{
    Link first, second;
    Item a(1), b(2), c(3);
    a.LinkBefore(&first);
    b.LinkBefore(&first);
    c.LinkBefore(&second);

    Link::PushFront(&first, &a);
    EXPECT_EQ(Values(first), (std::vector<int> { 1, 2 }));
    // c is still linked in second here: PushFront itself must detach it, leaving that ring empty.
    Link::PushFront(&first, &c);
    EXPECT_EQ(Values(first), (std::vector<int> { 3, 1, 2 }));
    EXPECT_TRUE(second.IsSelfLinked());
}

TEST(DLinked, SwapOfSentinelsExchangesWholeLists)
{
    Link empty, full;
    Item a(1), b(2), c(3);
    for (Item* item : { &a, &b, &c })
        item->LinkBefore(&full);

    // An empty sentinel points at itself, so merely exchanging pointers would leave full pointing
    // at empty.
    empty.Swap(&full);
    EXPECT_EQ(Values(empty), (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE(full.IsSelfLinked());

    full.Swap(&empty);
    EXPECT_EQ(Values(full), (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE(empty.IsSelfLinked());
}

TEST(DLinked, SwapOfNeighboursAndOfMembersOfTwoLists)
{
    Link head, other;
    Item a(1), b(2), c(3), d(4);
    for (Item* item : { &a, &b, &c })
        item->LinkBefore(&head);
    d.LinkBefore(&other);

    // Neighbours point at each other, so a plain pointer exchange would link each to itself; the
    // next swap covers the reverse order.
    a.Swap(&b);
    EXPECT_EQ(Values(head), (std::vector<int> { 2, 1, 3 }));
    c.Swap(&a);
    EXPECT_EQ(Values(head), (std::vector<int> { 2, 3, 1 }));
    b.Swap(&d);
    EXPECT_EQ(Values(head), (std::vector<int> { 4, 3, 1 }));
    EXPECT_EQ(Values(other), (std::vector<int> { 2 }));
}

TEST(DLinked, SpliceOfASentinelMovesItsMembersToTheFront)
{
    Link target, source;
    Item a(1), b(2), c(3), d(4);
    a.LinkBefore(&target);
    b.LinkBefore(&target);
    c.LinkBefore(&source);
    d.LinkBefore(&source);

    target.Splice(&source);
    // Takes the source sentinel out of the joined ring, where Values would mistake it for an item.
    source.Unlink();
    EXPECT_EQ(Values(target), (std::vector<int> { 3, 4, 1, 2 }));
    EXPECT_TRUE(source.IsSelfLinked());

    Link empty;
    target.Splice(&empty);
    empty.Unlink();
    EXPECT_EQ(Values(target), (std::vector<int> { 3, 4, 1, 2 }));
}

/*
 * Checks the container's capacities, element lifetimes and behaviour when elements move, then the
 * variant that starts in a fixed arena. Exact capacities are compared, so a change to the growth
 * rule breaks tests here on purpose. The riskiest cases pass a reference to the container's own
 * element into a call that reallocates or shifts it. Lifetimes are checked through a counter
 * shared by all instances of a helper type, which the test resets first.
 */
#include "vorn/core/Vector.h"
#include "vorn/core/ArenaVector.h"
#include "vorn/core/String.h"

#include <gtest/gtest.h>

#include <utility>

using nstd::string;

namespace {

// Counts live instances so leaks and double destruction show up as a wrong count.
struct Tracked {
    static inline int live = 0;
    int value;
    Tracked(int v = 0)
        : value(v)
    {
        ++live;
    }
    // Declaring this suppresses the implicit move constructor, so moved elements are counted here
    // too.
    Tracked(const Tracked& o)
        : value(o.value)
    {
        ++live;
    }
    // Assignment neither creates nor ends an object, so it leaves the count alone.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
};

} // namespace

TEST(Vector, GrowthFollowsTheRule)
{
    vorn::vector<int> v;
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.data(), nullptr);
    std::vector<std::size_t> seen;
    for (int i = 0; i < 50; ++i) {
        v.push_back(i);
        if (seen.empty() || seen.back() != v.capacity())
            seen.push_back(v.capacity());
    }
    // The steps fit c + c/2 + c/8 + 1 in whole numbers: from 18 it is 18 + 9 + 2 + 1 = 30.
    EXPECT_EQ(seen, (std::vector<std::size_t> { 1, 2, 4, 7, 11, 18, 30, 49, 80 }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(v[i], i);

    // A request above the next growth step, 7 here, is met exactly.
    EXPECT_EQ(vorn::GrowCapacity(4, 20), 20u);
    vorn::vector<int> r;
    r.reserve(13);
    EXPECT_EQ(r.capacity(), 13u);
    r.resize(20);
    // Resizing also takes just what is asked for, where the growth steps would give 21 from 13.
    EXPECT_EQ(r.capacity(), 20u);
}

TEST(Vector, CopyAndAssignmentCapacities)
{
    vorn::vector<string> source;
    source.reserve(20);
    for (const char* s : { "a", "b", "c" })
        source.push_back(s);

    vorn::vector<string> copy(source);
    // A copy takes over the source's capacity, not just its three elements.
    EXPECT_EQ(copy.capacity(), 20u);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[2], "c");

    vorn::vector<string> small;
    small.push_back("x");
    small = source;
    // Three elements do not fit in the old buffer of one, so the new one gets the source's
    // capacity.
    EXPECT_EQ(small.capacity(), 20u);
    EXPECT_EQ(small.size(), 3u);

    vorn::vector<string> roomy;
    roomy.reserve(10);
    for (const char* s : { "1", "2", "3", "4", "5" })
        roomy.push_back(s);
    // Here the old buffer is large enough and is kept; the two surplus elements go.
    roomy = source;
    EXPECT_EQ(roomy.capacity(), 10u);
    ASSERT_EQ(roomy.size(), 3u);
    EXPECT_EQ(roomy[0], "a");

    vorn::vector<string> shortOne;
    shortOne.reserve(10);
    shortOne.push_back("z");
    // One slot holds an element to assign over, and the other two must be constructed.
    shortOne = source;
    ASSERT_EQ(shortOne.size(), 3u);
    EXPECT_EQ(shortOne[1], "b");

    const vorn::vector<string>& itself = shortOne;
    shortOne = itself;
    EXPECT_EQ(shortOne.size(), 3u);

    vorn::vector<string> empty;
    vorn::vector<string> fromEmpty(empty);
    EXPECT_EQ(fromEmpty.capacity(), 0u);
}

TEST(Vector, ElementLifetimesBalance)
{
    Tracked::live = 0;
    {
        vorn::vector<Tracked> v;
        for (int i = 0; i < 10; ++i)
            v.push_back(Tracked(i));
        EXPECT_EQ(Tracked::live, 10);
        v.resize(4);
        EXPECT_EQ(Tracked::live, 4);
        // Shrinking destroys elements but keeps the buffer that ten pushes had grown to 11.
        EXPECT_EQ(v.capacity(), 11u);
        v.resize(6);
        EXPECT_EQ(Tracked::live, 6);
        EXPECT_EQ(v[5].value, 0);
        // Removes the values 1 and 2, so 3 moves up to index 1.
        v.erase(v.begin() + 1, v.begin() + 3);
        EXPECT_EQ(Tracked::live, 4);
        EXPECT_EQ(v[1].value, 3);
        vorn::vector<Tracked> other(v);
        EXPECT_EQ(Tracked::live, 8);
        other = vorn::vector<Tracked>();
        EXPECT_EQ(Tracked::live, 4);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(Vector, InsertShiftsAcrossRawAndBuiltSlots)
{
    struct Case {
        int at;
        int count;
        const char* expected;
    };
    const Case cases[] = {
        { 0, 1, "x0123" },
        { 2, 1, "01x23" },
        { 4, 2, "0123xx" },
        { 1, 2, "0xx123" },
        { 3, 5, "012xxxxx3" },
        { 1, 0, "0123" },
    };
    for (const Case& c : cases) {
        vorn::vector<string> v;
        // With four elements in five slots, inserting one shifts in place, the last element into
        // an unbuilt slot. Inserting two or more has to reallocate.
        v.reserve(5);
        for (const char* s : { "0", "1", "2", "3" })
            v.push_back(s);
        auto it = v.insert(v.begin() + c.at, c.count, string("x"));
        EXPECT_EQ(it - v.begin(), c.at);
        string joined;
        for (const string& s : v)
            joined += s;
        EXPECT_EQ(joined, c.expected) << "insert " << c.count << " at " << c.at;
    }
}

TEST(Vector, EraseOfEmptyRangeChangesNothing)
{
    vorn::vector<int> v;
    for (int i = 0; i < 3; ++i)
        v.push_back(i);
    auto it = v.erase(v.begin() + 1, v.begin() + 1);
    EXPECT_EQ(it, v.begin() + 1);
    EXPECT_EQ(v.size(), 3u);
    it = v.erase(v.begin(), v.end());
    EXPECT_EQ(it, v.begin());
    EXPECT_TRUE(v.empty());
}

TEST(Vector, PushBackAndInsertOfOwnElementWhileGrowing)
{
    vorn::vector<string> v;
    v.push_back("first");
    ASSERT_EQ(v.size(), v.capacity());
    // The argument refers into the buffer this call replaces, so its value must be taken before
    // the old elements are destroyed.
    v.push_back(v[0]);
    EXPECT_EQ(v[1], "first");

    vorn::vector<string> w;
    for (const char* s : { "a", "b", "c", "d" })
        w.push_back(s);
    ASSERT_EQ(w.size(), w.capacity());
    w.insert(w.begin(), 3, w[3]);
    string joined;
    for (const string& s : w)
        joined += s;
    EXPECT_EQ(joined, "dddabcd");

    vorn::vector<string> roomy;
    roomy.reserve(8);
    for (const char* s : { "a", "b", "c" })
        roomy.push_back(s);
    // There is room here, but shifting the elements disturbs the very slot the argument refers to.
    roomy.insert(roomy.begin(), roomy[0]);
    EXPECT_EQ(roomy[0], "a");
    EXPECT_EQ(roomy[1], "a");

    vorn::PushBackTo(string("tail"), roomy);
    EXPECT_EQ(roomy.back(), "tail");
}

TEST(ArenaVector, FirstThirtyTwoStayInTheArenaThenMoveToTheHeap)
{
    using Pair = std::pair<string, string>;
    vorn::ArenaVector<Pair> tasks;
    EXPECT_EQ(tasks.capacity(), 32u);
    for (int i = 0; i < 32; ++i)
        tasks.push_back(Pair(string("key") + string::Concat("", char('a' + i % 26)), "value"));
    EXPECT_TRUE(tasks.InArena());
    // The push that leaves the arena copies an element still stored there, so it must be read
    // before the move ends its life.
    tasks.push_back(tasks[0]);
    EXPECT_FALSE(tasks.InArena());
    // The same growth step applied to 32: 32 + 16 + 4 + 1 = 53.
    EXPECT_EQ(tasks.capacity(), 53u);
    ASSERT_EQ(tasks.size(), 33u);
    EXPECT_EQ(tasks[0].first, "keya");
    // The letters repeat after 26, and 31 % 26 = 5 is "f".
    EXPECT_EQ(tasks[31].first, "keyf");
    EXPECT_EQ(tasks[32].first, "keya");
    for (int i = 0; i < 30; ++i)
        tasks.push_back(Pair("more", "more"));
    // Going from 33 to 63 elements passes 53, so this also covers growth from one heap buffer to
    // the next.
    EXPECT_EQ(tasks.size(), 63u);
}

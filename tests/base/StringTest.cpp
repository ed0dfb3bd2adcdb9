/*
 * Checks a string whose copies share one counted representation until one of them is written.
 * Besides the text, the tests compare representation pointers and reference counts, which show
 * whether a copy was shared or split off. Empty strings meet in one common representation that has
 * to stay unwritten. Further tests cover sources that lie inside the string being changed, the
 * limits of positions and counts, and copying on several threads.
 */
#include "vorn/core/String.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

using nstd::string;

namespace {

// Other strings in the process may hold the empty representation too, so tests compare this count
// with an earlier reading, not with a fixed number.
std::int32_t SharedEmptyCount()
{
    return nstd::CowStringStorage<char, vorn::allocator<char>>::Empty()->refs.load();
}

} // namespace

TEST(String, CopiesShareUntilOneIsWritten)
{
    string a("hello");
    string b = a;
    EXPECT_EQ(a.Representation(), b.Representation());
    EXPECT_EQ(a.Representation()->refs.load(), 2);

    *b.At(0) = 'j';
    // At hands out a writable character, so b had to get its own representation first; that also
    // drops the count of the old one back to 1.
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(b.c_str(), "jello");
    EXPECT_NE(a.Representation(), b.Representation());
    EXPECT_EQ(a.Representation()->refs.load(), 1);

    string c = a;
    c += " world";
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(c.c_str(), "hello world");
}

TEST(String, EmptyStringsShareOneRepresentationThatIsNeverWritten)
{
    std::int32_t before = SharedEmptyCount();
    {
        string e1;
        string e2("");
        string e3(0, 0, nullptr);
        EXPECT_EQ(e1.Representation(), e2.Representation());
        EXPECT_EQ(e1.Representation(), e3.Representation());
        // Each empty string counts as one holder, and the count is back at its old value after the
        // block.
        EXPECT_EQ(SharedEmptyCount(), before + 3);

        e1.reserve(0);
        EXPECT_EQ(e1.Representation(), e2.Representation());

        string grown;
        grown.push_back('x');
        // Capacity grows in steps: 2 for the first character, and 8 by the time the fifth is in.
        EXPECT_EQ(grown.capacity(), 2u);
        EXPECT_STREQ(grown.c_str(), "x");
        for (char c : { 'y', 'z', 'w', 'v' })
            grown.push_back(c);
        EXPECT_STREQ(grown.c_str(), "xyzwv");
        EXPECT_EQ(grown.capacity(), 8u);
        // The growing string must have left the common representation; writing in place would show
        // up in every empty string.
        EXPECT_STREQ(e2.c_str(), "");
        EXPECT_EQ(e2.capacity(), 0u);
    }
    EXPECT_EQ(SharedEmptyCount(), before);
}

TEST(String, AssignmentIncludingSelfAndMoves)
{
    string a("abc");
    const string& alias = a;
    // Assigning a string to itself must not release the text before taking it over.
    a = alias;
    EXPECT_STREQ(a.c_str(), "abc");

    // The source lies inside the string's own text, so it must be read before it is released or
    // overwritten.
    a = a.c_str() + 1;
    EXPECT_STREQ(a.c_str(), "bc");

    string longer("x");
    longer = "a much longer text";
    EXPECT_STREQ(longer.c_str(), "a much longer text");
    longer = "short";
    EXPECT_STREQ(longer.c_str(), "short");

    string moved(std::move(longer));
    EXPECT_STREQ(moved.c_str(), "short");
    EXPECT_TRUE(longer.empty());
}

TEST(String, EraseKeepsRepresentationWhenEmptying)
{
    string s;
    s.reserve(40);
    s.append("some text");
    const auto* rep = s.Representation();
    s.erase(0, string::npos);
    EXPECT_TRUE(s.empty());
    // Emptying by erase keeps the buffer, so the reserved 40 characters are still there for the
    // next text.
    EXPECT_EQ(s.Representation(), rep);
    EXPECT_EQ(s.capacity(), 40u);

    string t("0123456789");
    string shared = t;
    // The text is shared at this point, so erasing has to split t off first.
    t.erase(2, 3);
    EXPECT_STREQ(t.c_str(), "0156789");
    EXPECT_STREQ(shared.c_str(), "0123456789");
    t.erase(5);
    EXPECT_STREQ(t.c_str(), "01567");
    t.erase(1, 0);
    EXPECT_STREQ(t.c_str(), "01567");
    // Removes "15" from "01567" and returns the position of the character that moved up.
    auto it = t.EraseAt(t.begin() + 1, t.begin() + 3);
    EXPECT_STREQ(t.c_str(), "067");
    EXPECT_EQ(*it, '6');
}

TEST(String, AppendInsertAndReplaceFromTheirOwnText)
{
    // Each source lies in the string's only, full representation, which growing frees.
    string s("abc");
    // With no room to spare, the append must grow, which is the case under test.
    ASSERT_EQ(s.capacity(), s.size());
    s.append(s);
    EXPECT_STREQ(s.c_str(), "abcabc");

    string t("abcd");
    t.append(t.c_str() + 1, t.c_str() + 3);
    EXPECT_STREQ(t.c_str(), "abcdbc");

    string u("xy");
    // Puts "xy" between x and y, although the insertion moves the source itself.
    u.insert(1, u.c_str(), 2);
    EXPECT_STREQ(u.c_str(), "xxyy");
    // The source "yy" sits behind the replaced character, so it shifts as the text grows by one.
    u.replace(0, 1, u.c_str() + 2, 2);
    EXPECT_STREQ(u.c_str(), "yyxyy");

    string v("pq");
    // The character comes from the buffer that growing replaces, so its value must be taken first.
    v.push_back(v[0]);
    EXPECT_STREQ(v.c_str(), "pqp");

    string w("hello");
    w.assign(w.c_str() + 2, 3);
    EXPECT_STREQ(w.c_str(), "llo");
}

TEST(String, BuildingOperations)
{
    string a("foo");
    EXPECT_STREQ((a + "bar").c_str(), "foobar");
    EXPECT_STREQ(("bar" + a).c_str(), "barfoo");
    EXPECT_STREQ((a + a).c_str(), "foofoo");
    // The sum gets room for exactly 3 + 3 characters.
    EXPECT_EQ((a + "bar").capacity(), 6u);
    string c = string::Concat(a, '!');
    EXPECT_STREQ(c.c_str(), "foo!");
    EXPECT_STREQ((a + '?').c_str(), "foo?");

    string s("hello");
    s.insert(5, "!");
    s.insert(0, ">");
    EXPECT_STREQ(s.c_str(), ">hello!");
    s.replace(1, 5, "bye", 3);
    EXPECT_STREQ(s.c_str(), ">bye!");
    // A count of npos reaches to the end, and replacing with nothing erases.
    s.replace(4, string::npos, "", 0);
    EXPECT_STREQ(s.c_str(), ">bye");

    string r("ab");
    // Resize returns a pointer to the first added character, and added characters are zero.
    EXPECT_EQ(*r.resize(4), '\0');
    EXPECT_EQ(r.size(), 4u);
    r.resize(1);
    EXPECT_STREQ(r.c_str(), "a");
}

TEST(String, SearchBoundaries)
{
    string s("abcabc");
    struct Case {
        const char* needle;
        std::size_t pos;
        std::size_t findResult;
        std::size_t rfindResult;
    };
    const std::size_t npos = string::npos;
    // For rfind the position is the last start allowed: "abc" from 1 finds 0, while find goes on
    // to 3. An empty needle matches at the position itself; past the end, at 9, find gives up but
    // rfind falls back to the length, 6.
    const Case cases[] = {
        { "abc", 0, 0, 0 },
        { "abc", 1, 3, 0 },
        { "bc", 5, npos, 4 },
        { "", 2, 2, 2 },
        { "", 6, 6, 6 },
        { "", 9, npos, 6 },
        { "abcabcx", 0, npos, npos },
        { "x", 0, npos, npos },
        { "c", 6, npos, 5 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.find(c.needle, c.pos), c.findResult) << c.needle << " at " << c.pos;
        EXPECT_EQ(s.rfind(c.needle, c.pos), c.rfindResult) << c.needle << " at " << c.pos;
    }
    EXPECT_EQ(s.rfind("abc"), 3u);
    EXPECT_EQ(s.find('c'), 2u);

    EXPECT_EQ(vorn::FindFirstOf(s, "xc", 0), 2u);
    EXPECT_EQ(vorn::FindFirstOf(s, "xc", 3), 5u);
    EXPECT_EQ(vorn::FindFirstOf(s, "xc", 6), npos);
    // A final count of 0 finds nothing, although the same search without it gives 2.
    EXPECT_EQ(vorn::FindFirstOf(s, "xc", 0, 0), npos);
    EXPECT_EQ(vorn::FindFirstOf(s, "x", 0), npos);
}

TEST(String, SubstrClampsItsCountAndPosition)
{
    string s("location");
    EXPECT_STREQ(s.substr(3).c_str(), "ation");
    EXPECT_STREQ(s.substr(0, 3).c_str(), "loc");
    EXPECT_STREQ(s.substr(5, string::npos).c_str(), "ion");
    EXPECT_STREQ(s.substr(8).c_str(), "");
    // A position past the end gives an empty string, where std::string would throw.
    EXPECT_STREQ(s.substr(20).c_str(), "");
}

TEST(String, ComparisonIsUnsignedBytewiseWithShorterFirst)
{
    EXPECT_EQ(string("abc").compare("abd"), -1);
    EXPECT_EQ(string("abd").compare("abc"), 1);
    EXPECT_EQ(string("ab").compare("abc"), -1);
    EXPECT_EQ(string("abc").compare("ab"), 1);
    EXPECT_EQ(string("abc").compare("abc"), 0);
    // 0xe9 counts as 233 and sorts after 'z' at 122; as a signed char it would sort before it.
    EXPECT_EQ(string("\xe9").compare("z"), 1);
    EXPECT_EQ(string("xxabcyy").compare(2, 3, string("abc")), 0);
    // The count of 10 is cut to the two characters left, so "ab" is compared with "abc".
    EXPECT_EQ(string("xxab").compare(2, 10, string("abc")), -1);

    EXPECT_TRUE(string("a") == "a");
    EXPECT_TRUE("a" == string("a"));
    EXPECT_TRUE(string("a") != "b");
    EXPECT_TRUE(string("a") < string("b"));
    EXPECT_FALSE(string("b") < string("a"));

    // The map orders by the string's own less-than, which puts "a" before "ab" as the shorter one.
    std::map<string, int> ordered { { "b", 2 }, { "a", 1 }, { "ab", 3 } };
    auto it = ordered.begin();
    EXPECT_EQ(it->first, "a");
    EXPECT_EQ((++it)->first, "ab");
    EXPECT_EQ((++it)->first, "b");
}

TEST(String, UninitializedCopyStringsShares)
{
    string source[2] = { "one", "two" };
    // Raw memory, because the function constructs the strings in place instead of assigning to
    // existing ones.
    alignas(string) unsigned char raw[sizeof(string) * 2];
    string* copies = reinterpret_cast<string*>(raw);
    nstd::UninitializedCopyStrings(source, 2, copies);
    EXPECT_EQ(copies[1], "two");
    EXPECT_EQ(copies[0].Representation(), source[0].Representation());
    // Nothing else destroys strings built in raw memory, and without this their shares of the text
    // would never be given back.
    copies[0].~string();
    copies[1].~string();
}

TEST(String, SharedRepresentationSurvivesCopiesOnManyThreads)
{
    string shared("shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                string copy = shared;
                string other = copy;
                // Every thousandth round writes, which must split off this copy while other
                // threads read the shared text.
                if (i % 1000 == 0)
                    *other.At(0) = 'S';
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // A single lost step up or down among the threads would leave a count other than 1.
    EXPECT_EQ(shared.Representation()->refs.load(), 1);
    EXPECT_EQ(shared, "shared between threads");
}

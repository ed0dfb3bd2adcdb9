/*
 * Checks the text reader and writer for values, and the SerializeValue functions that run over
 * either of them. A reader gets its text by SetText and then hands out numbers, booleans, blocks
 * or raw characters from where the last call stopped, returning how many it got. A writer gathers
 * text until Take hands it over. Setting a new text starts a reader afresh, so one reader serves
 * several cases in a test.
 */
#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/_zeth/serial/ValueInpTxt.h"
#include "vorn/_zeth/serial/ValueOutTxt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> ReadInts(const char* text, int count)
{
    VFS::ValueInpTxt reader;
    reader.SetText(text);
    // The vector is first made large enough for the request and then cut to the number of values
    // read, so a short read shows as a shorter vector.
    std::vector<int> values(static_cast<std::size_t>(count));
    values.resize(static_cast<std::size_t>(reader.Values(values.data(), count)));
    return values;
}

std::vector<float> ReadFloats(const char* text, int count)
{
    VFS::ValueInpTxt reader;
    reader.SetText(text);
    std::vector<float> values(static_cast<std::size_t>(count));
    values.resize(static_cast<std::size_t>(reader.Values(values.data(), count)));
    return values;
}

TEST(ValueInpTxtTest, NumbersInAnyOfTheTupleForms)
{
    using Ints = std::vector<int>;
    EXPECT_EQ(ReadInts("( 1 , 2 )", 2), (Ints { 1, 2 }));
    EXPECT_EQ(ReadInts("1 2", 2), (Ints { 1, 2 }));
    EXPECT_EQ(ReadInts("1, 2", 2), (Ints { 1, 2 }));
    EXPECT_EQ(ReadInts("(3,-4)", 2), (Ints { 3, -4 }));
    EXPECT_EQ(ReadInts("1 2 3", 4), (Ints { 1, 2, 3 }));
    // Reading ends at the first thing that is no number; the 4 behind it is not reached.
    EXPECT_EQ(ReadInts("1 2 x 4", 4), (Ints { 1, 2 }));
    EXPECT_EQ(ReadInts("", 2), Ints {});
    EXPECT_EQ(ReadInts("  ", 2), Ints {});

    using Floats = std::vector<float>;
    EXPECT_EQ(ReadFloats("( 1 , 2.5 , -3 )", 3), (Floats { 1, 2.5f, -3 }));
    EXPECT_EQ(ReadFloats("1 2 3", 3), (Floats { 1, 2, 3 }));
    EXPECT_EQ(ReadFloats("45", 1), Floats { 45 });
    // A "d" behind a number marks degrees, which are turned into radians: 45 gives about 0.785398.
    EXPECT_FLOAT_EQ(ReadFloats("45d", 1).at(0), 45 * 0.01745329238474369f);
    EXPECT_NEAR(ReadFloats("45d", 1).at(0), 0.785398, 1e-6);
    EXPECT_EQ(ReadFloats("( 90d, 0d, 1e2 )", 3).size(), 3u);
}

TEST(ValueInpTxtTest, BooleansAsWordsOrNumbers)
{
    struct Case {
        const char* text;
        int count;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        { "1 0", 2, { true, false } },
        { "true, false", 2, { true, false } },
        { "( 7 , 0 )", 2, { true, false } },
        { "", 1, {} },
        { "yes", 1, {} },
        { "-1", 1, {} },
        { "1 maybe", 2, { true } },
    };
    for (const Case& c : cases) {
        VFS::ValueInpTxt reader;
        reader.SetText(c.text);
        // All start as true, so a false in the result must have been written by the reader; the
        // slots past the returned count are not compared.
        bool values[4] = { true, true, true, true };
        int read = reader.Values(values, c.count);
        EXPECT_EQ(std::vector<bool>(values, values + read), c.expected) << c.text;
    }
    // A bool of an empty text keeps its starting value, which the value transfer sets to true.
    VFS::ValueInpTxt reader;
    reader.SetText("");
    bool flag = false;
    EXPECT_TRUE(VFS::SerializeValue(reader, flag));
    EXPECT_TRUE(flag);
}

TEST(ValueInpTxtTest, BlocksStopBeforeSeparatorsAndLeaveThem)
{
    VFS::ValueInpTxt reader;
    reader.SetText("  Looped )");
    char name[33];
    VFS::BlockRef block { name, 32 };
    // Leading blanks are skipped, but the blank that ends the block stays in the text, which is
    // why Chars then gets two characters.
    ASSERT_TRUE(reader.Block(block));
    EXPECT_EQ(block.length, 6);
    EXPECT_STREQ(name, "Looped");
    char rest[8] = {};
    EXPECT_EQ(reader.Chars(rest, 8), 2);
    EXPECT_STREQ(rest, " )");
    EXPECT_FALSE(reader.Block(block)); // nothing left

    reader.SetText("abcdef");
    VFS::BlockRef shortBlock { name, 4 };
    // Here the room of 4 runs out before a separator comes. The comparison takes just four
    // characters and so relies on no terminator.
    ASSERT_TRUE(reader.Block(shortBlock));
    EXPECT_EQ(std::string(name, 4), "abcd");
}

TEST(ValueInpTxtTest, ListsOfWordsAndNumbers)
{
    VFS::ValueInpTxt reader;
    vorn::vector<nstd::string> words;
    for (const char* text : { "a b c", "( a, b ,c )", "a,b,c" }) {
        reader.SetText(text);
        ASSERT_TRUE(VFS::SerializeValue(reader, words)) << text;
        ASSERT_EQ(words.size(), 3u) << text;
        EXPECT_EQ(std::string(words[2].c_str()), "c") << text;
    }
    reader.SetText("");
    // The list still holds three words from the loop; an empty text must clear it.
    VFS::SerializeValue(reader, words);
    EXPECT_EQ(words.size(), 0u);

    std::string many;
    for (int i = 0; i < 300; ++i)
        many += std::to_string(i) + " ";
    // The list has no count in front, so the reader must go on to the end of the text, past the
    // trailing blank, without losing numbers of a long list.
    reader.SetText(many.c_str());
    vorn::vector<std::int32_t> numbers;
    ASSERT_TRUE(VFS::SerializeValue(reader, numbers));
    ASSERT_EQ(numbers.size(), 300u);
    EXPECT_EQ(numbers[299], 299);
}

TEST(ValueOutTxtTest, WritesBlankSeparatedValues)
{
    VFS::ValueOutTxt writer;
    int ints[] = { 1, -2, 3 };
    EXPECT_EQ(writer.Values(ints, 3), 3);
    // Take also empties the writer: the later results hold nothing of the earlier ones.
    EXPECT_EQ(writer.Take(), "1 -2 3");
    float floats[] = { 0.1f, 1.0f / 3, 1e7f, -0.5f };
    EXPECT_EQ(writer.Values(floats, 4), 4);
    // Floats are written with six significant digits, so a third becomes 0.333333 and does not
    // read back as the same float.
    EXPECT_EQ(writer.Take(), "0.1 0.333333 1e+07 -0.5");
    bool bools[] = { true, false };
    writer.Values(bools, 2);
    EXPECT_EQ(writer.Take(), "1 0");
    // Two calls run together unless a delimiter stands between them.
    writer.Values(ints, 1);
    writer.Values(ints, 1);
    writer.Delimiter(VFS::DelimiterText { " , " });
    writer.Values(ints, 1);
    EXPECT_EQ(writer.Take(), "11 , 1");
    Vector3 position { 1, 2.5f, -3 };
    // The same function serves both directions; given a writer, it writes the three parts.
    EXPECT_TRUE(VFS::ReadTriple(writer, position));
    EXPECT_EQ(writer.Take(), "1 2.5 -3");
}

TEST(SerializeValueTest, ShortTuplesAreRefused)
{
    VFS::ValueInpTxt reader;
    reader.SetText("1 2");
    Vector3 triple { 7, 7, 7 };
    // Two numbers do not make a triple, and below three do not make a rectangle: a tuple is taken
    // whole or the call fails.
    EXPECT_FALSE(VFS::ReadTriple(reader, triple));
    reader.SetText("( 1 , 2 )");
    TVector2<float> pair;
    EXPECT_TRUE(VFS::ReadPair(reader, pair));
    EXPECT_EQ(pair, (TVector2<float> { 1, 2 }));
    reader.SetText("1 2 3");
    Quodle::TRect<int> rect;
    EXPECT_FALSE(VFS::SerializeValue(reader, rect));
    reader.SetText("4 5");
    Quodle::TPoint<int> point;
    EXPECT_TRUE(VFS::SerializeValue(reader, point));
    EXPECT_EQ(point, (Quodle::TPoint<int> { 4, 5 }));
}

TEST(SerializeValueTest, LongStringsAreReadWhole)
{
    std::string text(5000, 'x');
    // The marks would show a character lost or doubled in the middle of a long text, and the blank
    // must not end a string as it would end a block.
    text[2047] = 'y';
    text[4094] = ' ';
    VFS::ValueInpTxt reader;
    reader.SetText(text.c_str());
    // The starting text must be replaced, not added to.
    nstd::string value("old");
    ASSERT_TRUE(VFS::SerializeValue(reader, value));
    EXPECT_EQ(std::string(value.c_str(), value.size()), text);
}

TEST(SerializeValueTest, ByteListsReadNoMoreThanTheTextHolds)
{
    VFS::ValueInpTxt reader;
    // The first number is the count, the others are the bytes: three of them, 1, 0 and 1.
    reader.SetText("3 1 0 1");
    vorn::vector<std::uint8_t> bytes;
    ASSERT_TRUE(VFS::SerializeValue(reader, bytes));
    ASSERT_EQ(bytes.size(), 3u);
    EXPECT_EQ(bytes[1], 0);
    // A count far beyond the text: what is there is read, nothing more is reserved.
    reader.SetText("2000000000 1 1");
    // The call fails, yet the two bytes that were there stay in the list in place of the earlier
    // three.
    EXPECT_FALSE(VFS::SerializeValue(reader, bytes));
    EXPECT_EQ(bytes.size(), 2u);
    EXPECT_LT(bytes.capacity(), 1000u);
}

} // namespace

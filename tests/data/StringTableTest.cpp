/*
 * Fills string tables in two ways, from XML files and by direct Add calls, and checks what a
 * lookup by id or by index gives. The fixture writes a file into a temporary folder, mounts that
 * folder and has an XML parser open the file by its mounted path, so a mount table must exist
 * before a load and is removed after the test. The last two tests need no files and look ids up
 * around a sort.
 */
#include "support/TempDir.h"

#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::TempDir;

namespace {

class StringTableFile : public testing::Test {
protected:
    void SetUp() override { vorn::vfs::CreateMountTable(); }
    void TearDown() override { vorn::vfs::DestroyMountTable(); }

    // Writes the file, mounts its folder afresh and reads the file into the table.
    bool Load(const std::string& contents, StringTable& table)
    {
        // The file is written before the folder is mounted anew, so a test that loads several
        // times under the same name reads the new contents and not an earlier state.
        mDir.write("strings/table.str.xml", contents);
        vorn::vfs::DestroyMountTable();
        vorn::vfs::CreateMountTable();
        EXPECT_TRUE(vorn::vfs::MountDirFolder(mDir.path().c_str()));
        Quodle::XMLParser parser;
        EXPECT_TRUE(parser.OpenFile("strings\\table.str.xml"));
        return table.Read(parser);
    }
    bool Load(const std::string& contents) { return Load(contents, mTable); }
    std::string Get(const char* id) { return mTable.Get(id).c_str(); }

    TempDir mDir;
    StringTable mTable;
};

} // namespace

TEST_F(StringTableFile, TextsComeFromAttributesOrContentAndIdsMatchWithoutCase)
{
    ASSERT_TRUE(Load(R"xml(<?xml version="1.0"?>
<StringTable NotFoundString="??" EmptyString="(empty)">
  <!-- a comment is passed over -->
  <String id="STR_TITLE" text="Title"/>
  <String id="STR_BODY">Some &lt;body&gt; text</String>
  <String id="#x" text="hash id"/>
  <String text="no id"/>
  <String id="STR_LAST" text="attribute">content wins</String>
</StringTable>)xml"));

    // All five String elements count, the one without an id among them; the XML comment does not.
    EXPECT_EQ(mTable.Count(), 5);
    EXPECT_EQ(Get("STR_TITLE"), "Title");
    EXPECT_EQ(Get("str_title"), "Title");
    EXPECT_EQ(Get("STR_BODY"), "Some <body> text");
    EXPECT_EQ(Get("STR_LAST"), "content wins");
    EXPECT_EQ(Get(""), "(empty)");

    // "#" and a digit is an index; any other "#" id is an ordinary id.
    EXPECT_EQ(Get("#3"), "no id");
    EXPECT_EQ(Get("#0"), "Title");
    EXPECT_EQ(Get("#x"), "hash id");
    // The five entries have the indices 0 to 4, so 5 is one past the end and gives the not-found
    // text with the id behind it.
    EXPECT_EQ(Get("#5"), "??#5");
    // A number too large for an int must count as out of range, not wrap round to a valid index.
    EXPECT_EQ(Get("#99999999999999"), "??#99999999999999");
    EXPECT_EQ(Get("ABC"), "??ABC");
}

TEST_F(StringTableFile, NotFoundAddIdSwitchesTheIdOff)
{
    struct Case {
        const char* attribute;
        const char* missing;
    };
    const Case cases[] = {
        { "", "??ABC" },
        { R"(NotFoundAddId="No")", "??" },
        { R"(NotFoundAddId="FALSE")", "??" },
        { R"(NotFoundAddId="yes")", "??ABC" },
        { R"(NotFoundAddId="")", "??ABC" },
    };
    for (const Case& c : cases) {
        StringTable table;
        ASSERT_TRUE(Load(std::string("<StringTable NotFoundString=\"??\" ") + c.attribute
                + "><String id=\"A\" text=\"a\"/></StringTable>",
            table));
        EXPECT_STREQ(table.Get("ABC").c_str(), c.missing) << c.attribute;
    }
}

TEST_F(StringTableFile, AForeignElementEndsTheReadingAndKeepsWhatCameBefore)
{
    EXPECT_FALSE(
        Load(R"(<StringTable><String id="A" text="a"/><Other/><String id="B" text="b"/></StringTable>)"));
    EXPECT_EQ(Get("A"), "a");
    // The table sets no NotFoundString, so a missing id comes back as the bare id.
    EXPECT_EQ(Get("B"), "B");
}

TEST_F(StringTableFile, AFileWithoutATableIsRefused)
{
    EXPECT_FALSE(Load(R"(<Strings><String id="A" text="a"/></Strings>)"));
    EXPECT_EQ(mTable.Count(), 0);
}

TEST(StringTable, IdsAddedBeforeAndAfterASortAreFound)
{
    StringTable table;
    const char* ids[] = { "delta", "Alpha", "charlie", "echo", "bravo", "golf", "foxtrot" };
    for (const char* id : ids)
        table.Add(nstd::string("text of ") + id, id);
    // Add returns the new count, not the index: the eighth entry stands at index 7.
    EXPECT_EQ(table.Add("anonymous", ""), 8);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(table.IndexOf(ids[i]), i) << "unsorted " << ids[i];

    // Sorting must not change the indices that callers see; they stay in the order of adding.
    table.Sort();
    EXPECT_EQ(table.Add("late", "BRAVO2"), 9);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(table.IndexOf(ids[i]), i) << "sorted " << ids[i];
    EXPECT_EQ(table.IndexOf("bravo2"), 8);
    EXPECT_EQ(table.IndexOf("hotel"), -1);
    // The beginning of a known id is no match.
    EXPECT_EQ(table.IndexOf("brav"), -1);
    EXPECT_STREQ(table.Get("ALPHA").c_str(), "text of Alpha");
}

TEST(StringTable, OfTwoEqualIdsOneIsFound)
{
    StringTable table;
    table.Add("first", "same");
    table.Add("second", "SAME");
    table.Sort();
    // Ids equal but for case may both be added; which of them a lookup finds after the sort is
    // left open.
    nstd::string text = table.Get("Same");
    EXPECT_TRUE(text == "first" || text == "second");
}

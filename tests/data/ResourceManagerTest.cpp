/*
 * Exercises the resource manager on real files: each test writes a manifest and string tables to a
 * temporary folder, mounts it and parses the manifest into groups of records. Parsing makes
 * records known by id; loading a group, one record at a time or as a whole, is what fills string
 * tables and resolves aliases. Errors come back as text in the parse context or the loading
 * cursor, while duplicate ids are reported through message boxes that the fixture records. The
 * last test loads the same records from two threads.
 */
#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using Quodle::ResourceManager;
using testing_support::TempDir;

namespace {

const char* const kTable
    = R"(<StringTable NotFoundString="?"><String id="HELLO" text="Hello"/></StringTable>)";

class ResourceManagerTest : public testing::Test {
protected:
    void SetUp() override { vorn::vfs::CreateMountTable(); }
    void TearDown() override { vorn::vfs::DestroyMountTable(); }

    void Write(const std::string& relative, const std::string& contents) { mDir.write(relative, contents); }
    // Starts from a new mount table, so the folder is mounted once however often a test parses.
    void Mount()
    {
        vorn::vfs::DestroyMountTable();
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountDirFolder(mDir.path().c_str()));
    }
    // Writes the manifest, mounts the folder and parses it.
    bool Parse(const std::string& manifest)
    {
        Write("properties/resources.xml", manifest);
        Mount();
        ResourceManager::ParseContext context;
        const bool ok = mManager.ParseResourceFile("properties\\resources.xml", context);
        // The context ends with this method, so its error text is copied for the test to print or
        // search.
        mError = context.mError.c_str();
        return ok;
    }
    std::string String(const char* id)
    {
        auto* record = mManager.FindResource(id, ResourceManager::kStringType);
        return record ? static_cast<ResourceManager::StringRes*>(record)->mValue.c_str() : "<none>";
    }

    TempDir mDir;
    testing_support::MessageBoxRecorder mBoxes;
    ResourceManager mManager;
    std::string mError;
};

} // namespace

TEST_F(ResourceManagerTest, GroupsPrefixesDefaultsAndAliases)
{
    Write("strings/common.str.xml", kTable);
    // The first SetDefaults puts "strings" before later paths and "STR_" before later ids. The
    // second one names no path, and the Ref after it gives the complete id STR_COMMON, prefix
    // included, as its target.
    ASSERT_TRUE(Parse(R"(<?xml version="1.0"?>
<ResourceManifest>
  <Resources id="Init">
    <SetDefaults path="strings" idprefix="STR_"/>
    <StringTable id="COMMON" path="common.str.xml"/>
    <StringTable path="common.str.xml"/>
    <String id="TITLE" value="A\nB" defines="n"/>
    <String id="RAW" value="A\nB"/>
    <SetDefaults idprefix="STR_"/>
    <Ref id="ALIAS" path="STR_COMMON"/>
  </Resources>
  <Resources id="Game">
    <StringTable id="GAME_TABLE" path="strings/common.str.xml"/>
    <Ref id="LATE" path="STR_COMMON"/>
  </Resources>
</ResourceManifest>)"))
        << mError;

    // Two string tables, two strings and one Ref make five; the SetDefaults elements are not
    // records.
    EXPECT_EQ(mManager.GetGroupCount("Init"), 5);
    EXPECT_EQ(mManager.GetGroupCount("Game"), 2);
    EXPECT_EQ(mManager.GetGroupCount("Nothing"), 0);
    // The manifest holds a backslash and an "n". With defines="n" the pair becomes a line break;
    // without it, both characters stay as written.
    EXPECT_EQ(String("STR_TITLE"), "A\nB");
    EXPECT_EQ(String("STR_RAW"), "A\\nB");
    // The id without "id" is the file name without its extension.
    ASSERT_NE(mManager.FindResource("STR_common.str", 0), nullptr);
    EXPECT_EQ(std::string(mManager.FindResource("STR_COMMON", 0)->mPath.c_str()), "strings\\common.str.xml");
    // Defaults end with their group.
    EXPECT_EQ(std::string(mManager.FindResource("GAME_TABLE", 0)->mPath.c_str()), "strings\\common.str.xml");
    // Ids are exact.
    EXPECT_EQ(mManager.FindResource("str_common", 0), nullptr);

    // Until it is loaded an alias leads nowhere.
    EXPECT_EQ(mManager.FindResource("STR_ALIAS", 0), nullptr);
    ResourceManager::LoadingCursor cursor;
    ASSERT_TRUE(mManager.LoadGroup("Init", cursor)) << cursor.mError.c_str();
    EXPECT_TRUE(mManager.FindGroup("Init")->mLoaded);
    EXPECT_FALSE(mManager.FindGroup("Game")->mLoaded);
    // Both the real id and its alias now reach the same table, because loading the group resolved
    // the Ref.
    EXPECT_EQ(mManager.GetString("STR_COMMON", "HELLO"), "Hello");
    EXPECT_EQ(mManager.GetString("STR_ALIAS", "HELLO"), "Hello");
    // Type 0 accepts any type and follows a loaded alias to its target, while asking for kRefType
    // gives the Ref record itself.
    EXPECT_EQ(mManager.FindResource("STR_ALIAS", 0), mManager.FindResource("STR_COMMON", 0));
    EXPECT_EQ(
        mManager.FindResource("STR_ALIAS", ResourceManager::kRefType)->mType, ResourceManager::kRefType);
    // The target is a string table and the alias a Ref, so a search for a plain string matches
    // neither.
    EXPECT_EQ(mManager.FindResource("STR_ALIAS", ResourceManager::kStringType), nullptr);
    // The record is indexed, but its group was not loaded, and GetStringTable does not load it on
    // demand.
    EXPECT_EQ(mManager.GetStringTable("GAME_TABLE"), nullptr);

    // The empty name reaches Init without naming it. Unloading drops the table and also the
    // alias's link to its target, so STR_ALIAS leads nowhere again.
    mManager.UnloadGroup("");
    EXPECT_FALSE(mManager.FindGroup("Init")->mLoaded);
    EXPECT_EQ(mManager.GetStringTable("STR_COMMON"), nullptr);
    EXPECT_EQ(mManager.FindResource("STR_ALIAS", 0), nullptr);
    EXPECT_EQ(static_cast<int>(mBoxes.boxes().size()), 0);
}

TEST_F(ResourceManagerTest, StepLoadingGoesOneRecordAtATimeAndStopsAtTheFirstError)
{
    Write("a.xml", kTable);
    Write("b.xml", kTable);
    ASSERT_TRUE(Parse(R"(<ResourceManifest>
  <Resources id="Game">
    <StringTable id="A" path="a.xml"/>
    <StringTable id="MISSING" path="missing.xml"/>
    <StringTable id="B" path="b.xml"/>
    <StringTable id="ALSO_MISSING" path="gone.xml"/>
  </Resources>
</ResourceManifest>)"))
        << mError;

    ResourceManager::LoadingCursor cursor;
    // Only a.xml and b.xml exist, so the second and fourth records cannot load.
    mManager.StartLoadGroup("Game", cursor);
    EXPECT_TRUE(mManager.LoadNextResource(cursor));
    EXPECT_NE(mManager.GetStringTable("A"), nullptr);
    EXPECT_EQ(mManager.GetStringTable("B"), nullptr);
    EXPECT_FALSE(mManager.LoadNextResource(cursor));
    // Once the cursor has failed, a further call neither moves on to B nor replaces the error with
    // the one for gone.xml.
    EXPECT_FALSE(mManager.LoadNextResource(cursor));
    EXPECT_EQ(std::string(cursor.mError.c_str()), "String Table file not found: missing.xml");
    EXPECT_EQ(mManager.GetStringTable("B"), nullptr);

    // A whole load goes on past nothing: the first error is the one kept.
    ResourceManager::LoadingCursor again;
    // A fresh cursor carries no error from the earlier attempt, and the load fails at the same
    // record again.
    EXPECT_FALSE(mManager.LoadGroup("Game", again));
    EXPECT_EQ(std::string(again.mError.c_str()), "String Table file not found: missing.xml");
}

// A table that is there but empty, or too short to be one, is not reported as missing.
TEST_F(ResourceManagerTest, AnEmptyStringTableIsCalledEmptyNotMissing)
{
    Write("empty.xml", "");
    Write("short.xml", "<a>");
    ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="Game">
    <StringTable id="EMPTY" path="empty.xml"/><StringTable id="SHORT" path="short.xml"/>
  </Resources></ResourceManifest>)"))
        << mError;
    ResourceManager::LoadingCursor cursor;
    mManager.StartLoadGroup("Game", cursor);
    EXPECT_FALSE(mManager.LoadNextResource(cursor));
    EXPECT_EQ(std::string(cursor.mError.c_str()), "String Table file empty.xml: File is empty");
    // The cursor stopped at EMPTY, but SHORT can still be found, since parsing alone puts a record
    // in the index.
    auto* shortTable = mManager.FindResource("SHORT", ResourceManager::kStringTableType);
    ASSERT_NE(shortTable, nullptr);
    ResourceManager::LoadingCursor second;
    // StartLoadGroup is not called for this cursor, so the test gives it its manager before
    // loading the single record.
    second.mManager = &mManager;
    EXPECT_FALSE(mManager.LoadResource(*shortTable, second));
    EXPECT_EQ(
        std::string(second.mError.c_str()), "String Table file short.xml: File too small - invalid xml");
}

TEST_F(ResourceManagerTest, ManifestErrorsKeepTheFirstTextWithLineAndFile)
{
    struct Case {
        const char* manifest;
        const char* error;
    };
    const Case cases[] = {
        { "<Manifest/>", "Expecting ResourceManifest tag on Line 1 in File 'properties/resources.xml'" },
        { "<ResourceManifest>\n<Resources>\n</Resources></ResourceManifest>",
            "No id specified. on Line 2 in File 'properties/resources.xml'" },
        { "<ResourceManifest>\n<Resources id=\"G\">\n<Mesh id=\"x\"/><Bogus/></Resources></ResourceManifest>",
            "Invalid Section 'Mesh' on Line 3 in File 'properties/resources.xml'" },
        { "<ResourceManifest><Resources id=\"G\"><string id=\"x\"/></Resources></ResourceManifest>",
            "Invalid Section 'string' on Line 1 in File 'properties/resources.xml'" },
        { "<ResourceManifest><Other/></ResourceManifest>",
            "Invalid Section 'Other' on Line 1 in File 'properties/resources.xml'" },
        { "<ResourceManifest>text</ResourceManifest>",
            "Element Not Expected 'text' on Line 1 in File 'properties/resources.xml'" },
        { "<ResourceManifest><Resources id=\"G\"><String "
          "id=\"x\"><String/></String></Resources></ResourceManifest>",
            "Unexpected element found. on Line 1 in File 'properties/resources.xml'" },
        { "<ResourceManifest><Include/></ResourceManifest>",
            "Incorrect Include element on Line 1 in File 'properties/resources.xml'" },
    };
    for (const Case& c : cases) {
        // A new manager for each case keeps the groups and ids of one manifest from affecting the
        // next, while the manifest file itself is overwritten.
        ResourceManager manager;
        Write("properties/resources.xml", c.manifest);
        Mount();
        ResourceManager::ParseContext context;
        EXPECT_FALSE(manager.ParseResourceFile("properties\\resources.xml", context)) << c.manifest;
        EXPECT_EQ(std::string(context.mError.c_str()), c.error);
    }
    ResourceManager::ParseContext context;
    EXPECT_FALSE(mManager.ParseResourceFile("properties\\absent.xml", context));
    // A file that cannot be opened has no line to point at, so the message holds just the path,
    // with its backslash turned into a slash.
    EXPECT_EQ(std::string(context.mError.c_str()), "Resource file not found: properties/absent.xml");
}

TEST_F(ResourceManagerTest, IncludesResolveAgainstTheManifestAndCyclesFail)
{
    Write("properties/more.xml",
        R"(<ResourceManifest><Resources id="More"><String id="M" value="m"/></Resources></ResourceManifest>)");
    Write("properties/loop.xml", R"(<ResourceManifest><Include path="resources.xml"/></ResourceManifest>)");
    // The include says "more.xml", but the file lies in "properties", so the path is taken from
    // the folder of the including manifest.
    ASSERT_TRUE(Parse(R"(<ResourceManifest><Include path="more.xml"></Include></ResourceManifest>)"))
        << mError;
    EXPECT_EQ(String("M"), "m");

    // resources.xml includes loop.xml, which includes resources.xml again. The parse has to end
    // with an error instead of going round forever.
    EXPECT_FALSE(Parse(R"(<ResourceManifest><Include path="loop.xml"/></ResourceManifest>)"));
    EXPECT_NE(mError.find("Include parsing failed :loop.xml"), std::string::npos) << mError;

    EXPECT_FALSE(Parse(R"(<ResourceManifest><Include path="none.xml"/></ResourceManifest>)"));
    EXPECT_NE(mError.find("Resource file not found: properties/none.xml"), std::string::npos) << mError;
}

TEST_F(ResourceManagerTest, DuplicateIdsReplaceWithAReportUnlessWeak)
{
    ASSERT_TRUE(Parse(R"(<ResourceManifest>
  <Resources id="A"><String id="X" value="first"/><String id="X" value="second"/></Resources>
  <Resources id="B"><SetDefaults weak=""/><String id="X" value="weak"/><String id="W" value="w"/></Resources>
</ResourceManifest>)"))
        << mError;
    EXPECT_EQ(String("X"), "second");
    // One box for the second X of group A; the weak X of group B replaces nothing while parsing
    // and so is not reported.
    ASSERT_EQ(static_cast<int>(mBoxes.boxes().size()), 1);
    EXPECT_NE(mBoxes.boxes()[0].text.find("Duplicate resource id: X in properties\\resources.xml"),
        std::string::npos)
        << mBoxes.boxes()[0].text;
    // Weak records enter the index only while their group asks for it.
    EXPECT_EQ(String("W"), "<none>");
    // Indexing the group by hand lets its weak records in, and its X then hides the one from group
    // A. Unindexing takes them out again.
    mManager.IndexResources(*mManager.FindGroup("B"));
    EXPECT_EQ(String("X"), "weak");
    EXPECT_EQ(String("W"), "w");
    mManager.UnindexResources(*mManager.FindGroup("B"));
    EXPECT_EQ(String("W"), "<none>");
    // The weak X took the place of an existing id without a second report.
    EXPECT_EQ(static_cast<int>(mBoxes.boxes().size()), 1);
}

TEST_F(ResourceManagerTest, AliasCyclesFailInsteadOfRecursing)
{
    // A and B point at each other, and NONE points at an id that does not exist. The cycle comes
    // first, so the error kept is about A and not about NOWHERE.
    ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
  <Ref id="A" path="B"/><Ref id="B" path="A"/><Ref id="NONE" path="NOWHERE"/>
</Resources></ResourceManifest>)"))
        << mError;
    ResourceManager::LoadingCursor cursor;
    EXPECT_FALSE(mManager.LoadGroup("G", cursor));
    EXPECT_EQ(std::string(cursor.mError.c_str()), "Ref resource not found: A");
    EXPECT_EQ(mManager.FindResource("A", 0), nullptr);
}

TEST(ResourceManagerSections, HashAndTypeNumbers)
{
    EXPECT_EQ(ResourceManager::Section::Hash(""), 4646u);
    EXPECT_NE(ResourceManager::Section::Find("StringTable"), nullptr);
    // Section names are case-sensitive, unlike the key names of a binding file.
    EXPECT_EQ(ResourceManager::Section::Find("stringtable"), nullptr);
    // The first number handed out after the built-in types is 10.
    EXPECT_GE(ResourceManager::NewTypeId(), 10);
}

TEST_F(ResourceManagerTest, StepLoadingOnALoadingThreadMeetsFirstUseLoadsOnce)
{
    std::string manifest = "<ResourceManifest><Resources id=\"Game\">";
    // Each of the 40 records gets a file of its own, so every one is a separate load that the two
    // threads can compete for.
    for (int i = 0; i < 40; ++i) {
        Write("t" + std::to_string(i) + ".xml", kTable);
        manifest
            += "<StringTable id=\"T" + std::to_string(i) + "\" path=\"t" + std::to_string(i) + ".xml\"/>";
    }
    ASSERT_TRUE(Parse(manifest + "</Resources></ResourceManifest>")) << mError;

    std::thread loader([this] {
        ResourceManager::LoadingCursor cursor;
        mManager.StartLoadGroup("Game", cursor);
        while (mManager.LoadNextResource(cursor)) { }
        // LoadNextResource returns false both at the end of the group and on an error, so the flag
        // is needed to tell them apart.
        EXPECT_FALSE(cursor.mHasError) << cursor.mError.c_str();
    });
    // Meanwhile the main thread asks for the records from the end, loading them on first use.
    std::vector<StringTable*> seen(40, nullptr);
    for (int round = 0; round < 3; ++round) {
        // Going from T39 down while the loader goes from T0 up makes the threads meet somewhere in
        // the middle. The first round notes each table's address, and the later two check that no
        // table was loaded again and replaced.
        for (int i = 39; i >= 0; --i) {
            auto* record = mManager.LoadedResource(
                ("T" + std::to_string(i)).c_str(), ResourceManager::kStringTableType);
            ASSERT_NE(record, nullptr);
            StringTable* table = static_cast<ResourceManager::StringTableRes*>(record)->mTable.get();
            if (seen[i]) {
                EXPECT_EQ(table, seen[i]) << i; // loaded once, whoever came first
            }
            seen[i] = table;
        }
    }
    // GetStringTable does not load by itself, so the final comparison waits until the loader has
    // finished.
    loader.join();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(mManager.GetStringTable(("T" + std::to_string(i)).c_str()).get(), seen[i]);
}

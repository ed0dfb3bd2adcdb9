/*
 * Runs the XML saver and loader through one shared serialization interface and checks the exact
 * text written, the values read back and the position within the document. Sprite::Serialize
 * serves both directions, so Save and Loaded only decide which kind of archive it gets. Reading
 * moves forward through child sections, and a section that was asked for must be left even if
 * entering it failed. Writing puts a section's attributes before its children, and the text is
 * complete only once the sections and the saver are gone. The last tests cover documents refused
 * for syntax, depth or number of attributes.
 */
#include "support/MessageBoxRecorder.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/SaverXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {

// The values run from 0 without gaps and in the same order as the names in EnumInfoOf, since a
// name's position stands for its value.
enum class PlayMode { Once, Looped, PingPong };

// The parameter only selects the overload by type; its value is not used.
const VFS::EnumInfo& EnumInfoOf(PlayMode)
{
    // The names are packed into one literal, each ended by a zero byte, with 0 and 2 as the lowest
    // and highest values. Being static, the object outlives the returned reference.
    static const VFS::TheEnumInfo info(0, 2, "Once\0Looped\0PingPong\0");
    return info;
}

// Copies by length, so a zero byte inside the text would not cut the comparison short.
std::string Str(const nstd::string& text)
{
    return std::string(text.c_str(), text.size());
}

// A record as the engine's description files hold one, serialized the same way in both directions.
struct Sprite {
    int id = 0;
    // This and the next two fields start at the defaults that Serialize passes, so an untouched
    // record writes none of them.
    float alpha = 1.0f;
    float angle = 0.0f;
    bool visible = true;
    bool locked = false;
    PlayMode mode = PlayMode::Once;
    nstd::string caption;
    nstd::string text;
    Quodle::TRect<int> bounds;
    vorn::vector<nstd::string> tags;
    vorn::vector<Vector3> points;

    // The order of calls is the order in the file. Attributes come first, then Text, then Points,
    // because a child section ends the attributes when writing and children are searched only
    // forward when reading.
    void Serialize(VFS::IOArchive& archive)
    {
        VFS::SerializeAttrib(archive, "id", id);
        // Saving skips a value equal to the default; loading puts the default back when the
        // attribute is absent.
        VFS::SerializeAttributeDefault(archive, "alpha", alpha, 1.0f);
        VFS::SerializeAttributeDefault(archive, "angle", angle, 0.0f);
        VFS::SerializeAttributeDefault(archive, "visible", visible, true);
        // The flag goes in by value and comes back as the result, so it must be assigned. True is
        // written as an empty attribute, false as none.
        locked = VFS::SerializeAttribFlag(archive, "locked", locked);
        // Attrib selects the attribute and tells whether there is a value to handle. If it is
        // absent on loading, mode keeps what it had.
        if (archive.Attrib("mode"))
            VFS::SerializeValue(archive.GetValueStream(), mode);
        VFS::SerializeAttrib(archive, "caption", caption);
        VFS::SerializeAttrib(archive, "bounds", bounds);
        VFS::SerializeAttrib(archive, "tags", tags);
        if (archive.Tag("Text"))
            archive.Value(text);
        // Stays open until Serialize returns, so the points below are written and searched inside
        // it.
        VFS::ArchiveSection list(archive, "Points");
        int count = VFS::SerializeVectorSize(archive, points);
        // Only loading resizes. A negative count is raised to 0 first, since cast to size_t it
        // would turn into an enormous size.
        if (archive.IsLoading())
            points.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (Vector3& point : points) {
            // Left at the end of each turn, so the next turn goes on to the following Point.
            VFS::ArchiveSection item(archive, "Point");
            if (archive.Tag("Pos"))
                archive.Value(point);
        }
    }
};

// Mixes values that must be written with angle and visible left at their defaults. The strings
// carry quotes, markup characters, line breaks, tabs and spaces at the edges, which survive only
// if they are escaped and not trimmed.
Sprite Sample()
{
    Sprite sprite;
    sprite.id = 7;
    sprite.alpha = 0.5f;
    sprite.locked = true;
    sprite.mode = PlayMode::Looped;
    sprite.caption = "  Door \"A\" & <B>\n";
    sprite.text = "  two  spaces\n\tand a tab \r\n";
    sprite.bounds = { 1, 2, 30, 40 };
    sprite.tags.push_back(nstd::string("red"));
    sprite.tags.push_back(nstd::string("big"));
    sprite.points.push_back(Vector3 { 1, 2, 3 });
    sprite.points.push_back(Vector3 { -1.5f, 0, 100 });
    return sprite;
}

std::string Save(Sprite& sprite, const char* encoding = nullptr)
{
    // The text is taken after the block: root is destroyed first and closes its element, then the
    // saver goes.
    std::ostringstream out;
    {
        VFS::SaverXml saver(out, "sprite.xml", encoding);
        VFS::ArchiveSection root(saver, "Sprite");
        sprite.Serialize(saver);
    }
    return out.str();
}

struct Loaded {
    // Must be declared before loader, which is built from this stream; members are initialized in
    // order of declaration.
    std::istringstream input;
    VFS::LoaderXml loader;
    explicit Loaded(const std::string& xml)
        : input(xml)
        , loader(input, "test.xml")
    {
    }
};

TEST(XmlArchiveTest, WritesTheDocumentedForm)
{
    Sprite sprite = Sample();
    // angle and visible are missing because they equal their defaults. The caption contains double
    // quotes, so it is enclosed in apostrophes, and control characters are written as numeric
    // references such as &#x0A;.
    EXPECT_EQ(Save(sprite),
        "<?xml version=\"1.0\"?>\n"
        "<Sprite id=\"7\" alpha=\"0.5\" locked=\"\" mode=\"Looped\" caption='  Door &quot;A&quot; &amp; "
        "&lt;B&gt;&#x0A;' bounds=\"1 2 30 40\" tags=\" , ) (  , red , big\">\n"
        "    <Text>  two  spaces&#x0A;&#x09;and a tab &#x0D;&#x0A;</Text>\n"
        "    <Points size=\"2\">\n"
        "        <Point>\n"
        "            <Pos>1 2 3</Pos>\n"
        "        </Point>\n"
        "        <Point>\n"
        "            <Pos>-1.5 0 100</Pos>\n"
        "        </Point>\n"
        "    </Points>\n"
        "</Sprite>\n");
    Sprite plain;
    // The first 41 characters are the declaration, its line break and the "<" of the root element.
    EXPECT_EQ(Save(plain, "ascii").substr(0, 41), "<?xml version=\"1.0\" encoding=\"ascii\" ?>\n<");
}

TEST(XmlArchiveTest, AWrittenFileReadsBackEqual)
{
    Sprite written = Sample();
    std::string xml = Save(written);
    Loaded file(xml);
    ASSERT_FALSE(file.loader.HasError());
    Sprite read;
    // Set away from the default, so that true below can only come from Serialize restoring it.
    // Likewise 9 must give way to the stored 0.5.
    read.visible = false;
    read.alpha = 9;
    {
        // The element was written as "Sprite"; section names match without regard to case.
        VFS::ArchiveSection root(file.loader, "sprite");
        ASSERT_TRUE(root.IsEntered());
        read.Serialize(file.loader);
    }
    EXPECT_EQ(read.id, 7);
    EXPECT_EQ(read.alpha, 0.5f);
    EXPECT_EQ(read.angle, 0.0f);
    EXPECT_TRUE(read.visible); // absent: the default came back
    EXPECT_TRUE(read.locked);
    EXPECT_EQ(read.mode, PlayMode::Looped);
    EXPECT_EQ(Str(read.caption), Str(written.caption));
    EXPECT_EQ(Str(read.text), Str(written.text));
    EXPECT_EQ(read.bounds, written.bounds);
    // Two tags went in and two come back, so the separators at the front of the written list do
    // not count as an entry.
    ASSERT_EQ(read.tags.size(), 2u);
    EXPECT_EQ(Str(read.tags[1]), "big");
    ASSERT_EQ(read.points.size(), 2u);
    EXPECT_EQ(read.points[1], (Vector3 { -1.5f, 0, 100 }));
    // Saving what was read gives the same bytes again.
    EXPECT_EQ(Save(read), xml);
}

TEST(XmlArchiveTest, AttributesWithDefaults)
{
    std::ostringstream out;
    {
        VFS::SaverXml saver(out, "d.xml");
        VFS::ArchiveSection root(saver, "D");
        float same = 2.0f;
        // NaN is unequal to itself, so it is written even when the default is NaN too.
        float nan = std::numeric_limits<float>::quiet_NaN();
        int number = 5;
        unsigned short small = 3;
        // On saving, the result tells whether the attribute was written.
        EXPECT_FALSE(VFS::SerializeAttributeDefault(saver, "same", same, 2.0f));
        EXPECT_TRUE(VFS::SerializeAttributeDefault(saver, "nan", nan, nan));
        EXPECT_TRUE(VFS::SerializeAttributeDefault(saver, "number", number, 0));
        EXPECT_FALSE(VFS::SaveAttributeIfNotDefault(saver, "small", small, static_cast<unsigned short>(3)));
        // 7 is neither 0 nor 1, so it is taken as the undecided state 2 and nothing is written; 0
        // is a decided state and is written.
        EXPECT_EQ(VFS::SerializeAttribTristate(saver, "unset", 7), 2);
        EXPECT_EQ(VFS::SerializeAttribTristate(saver, "off", 0), 0);
        EXPECT_FALSE(VFS::SerializeAttribFlag(saver, "flag", false));
    }
    EXPECT_EQ(out.str(), "<?xml version=\"1.0\"?>\n<D nan=\"nan\" number=\"5\" off=\"0\" />\n");

    Loaded file("<D empty=\"\" zero=\"0\" word=\"false\" f=\"2.5\" angle=\"90d\" pos=\"( 1, 2 , 45d )\" />");
    VFS::ArchiveSection root(file.loader, "D");
    bool value = false;
    // An attribute that is present but empty reads as true. The result tells whether the attribute
    // was found, and the value comes back through the argument.
    EXPECT_TRUE(VFS::LoadAttributeDefault(file.loader, "empty", value, false));
    EXPECT_TRUE(value);
    EXPECT_TRUE(VFS::LoadAttributeDefault(file.loader, "zero", value, true));
    EXPECT_FALSE(value);
    EXPECT_FALSE(VFS::LoadAttributeDefault(file.loader, "missing", value, true));
    EXPECT_TRUE(value);
    // A flag is more than mere presence: "0" turns it off although true was passed in. An absent
    // flag keeps the value passed in.
    EXPECT_FALSE(VFS::SerializeAttribFlag(file.loader, "zero", true));
    EXPECT_TRUE(VFS::SerializeAttribFlag(file.loader, "empty", false));
    EXPECT_TRUE(VFS::SerializeAttribFlag(file.loader, "missing", true));
    EXPECT_EQ(VFS::SerializeAttribTristate(file.loader, "word", 2), 0);
    EXPECT_EQ(VFS::SerializeAttribTristate(file.loader, "missing", 2), 2);
    float real = 0;
    EXPECT_TRUE(VFS::SerializeAttributeDefault(file.loader, "f", real, 1.0f));
    EXPECT_EQ(real, 2.5f);
    // The missing attribute replaces the 2.5 read just before with the default 1.
    EXPECT_FALSE(VFS::SerializeAttributeDefault(file.loader, "g", real, 1.0f));
    EXPECT_EQ(real, 1.0f);
    EXPECT_FALSE(VFS::SerializeAttrib(file.loader, "F", real)); // attribute names keep their case
    EXPECT_EQ(real, 1.0f);
    // The suffix d marks degrees, converted to radians: 90d gives about 1.5708.
    EXPECT_TRUE(VFS::SerializeAttrib(file.loader, "angle", real));
    EXPECT_FLOAT_EQ(real, 1.5707964f);
    Vector3 position;
    ASSERT_TRUE(file.loader.Attrib("pos"));
    // Brackets and commas around the numbers are skipped, and the suffix works for a single
    // component too: 45d gives about 0.7854.
    EXPECT_TRUE(file.loader.Value(position));
    EXPECT_FLOAT_EQ(position.z, 0.78539819f);
}

TEST(XmlArchiveTest, EnumerationsByName)
{
    // Four ways to spell a value: in another case, unknown, with stray spaces and a bracket, and
    // empty. The unknown and the empty one both give the maximum and still count as read.
    Loaded file("<E a=\"pingpong\" b=\"Unknown\" c=\"  Once )\" d=\"\" />");
    VFS::ArchiveSection root(file.loader, "E");
    PlayMode mode = PlayMode::Once;
    ASSERT_TRUE(file.loader.Attrib("a"));
    EXPECT_TRUE(VFS::SerializeValue(file.loader.GetValueStream(), mode));
    EXPECT_EQ(mode, PlayMode::PingPong);
    // Reset, because the next result expected is PingPong again and a value left over would hide a
    // failed read.
    mode = PlayMode::Once;
    ASSERT_TRUE(file.loader.Attrib("b"));
    EXPECT_TRUE(VFS::SerializeValue(file.loader.GetValueStream(), mode));
    EXPECT_EQ(mode, PlayMode::PingPong); // the maximum
    ASSERT_TRUE(file.loader.Attrib("c"));
    EXPECT_TRUE(VFS::SerializeValue(file.loader.GetValueStream(), mode));
    EXPECT_EQ(mode, PlayMode::Once);
    ASSERT_TRUE(file.loader.Attrib("d"));
    EXPECT_TRUE(VFS::SerializeValue(file.loader.GetValueStream(), mode));
    EXPECT_EQ(mode, PlayMode::PingPong);

    std::ostringstream out;
    {
        VFS::SaverXml saver(out, "e.xml");
        VFS::ArchiveSection section(saver, "E");
        // 9 lies above the range 0 to 2. Saving writes the name of the maximum and also corrects
        // the variable itself.
        PlayMode beyond = static_cast<PlayMode>(9);
        ASSERT_TRUE(saver.Attrib("m"));
        EXPECT_TRUE(VFS::SerializeValue(saver.GetValueStream(), beyond));
        EXPECT_EQ(beyond, PlayMode::PingPong);
        // Below the range the minimum is used, so -4 is written as "Once".
        int below = -4;
        saver.Attrib("n");
        VFS::SerializeEnum(saver.GetValueStream(), EnumInfoOf(PlayMode::Once), below);
    }
    EXPECT_EQ(out.str(), "<?xml version=\"1.0\"?>\n<E m=\"PingPong\" n=\"Once\" />\n");
}

TEST(XmlArchiveTest, SectionsAreVisitedInDocumentOrder)
{
    Loaded file("<Root text=\"r\"><B/><a x=\"1\"/><A x=\"2\">own text</A></Root>");
    VFS::IOArchive& archive = file.loader;
    ASSERT_TRUE(archive.EnterSection("root"));
    EXPECT_TRUE(archive.IsSection("ROOT"));
    int x = 0;
    // The search passes over B and stops at the first match, the lower-case a with x="1".
    ASSERT_TRUE(archive.EnterSection("A"));
    EXPECT_TRUE(VFS::SerializeAttrib(archive, "x", x));
    EXPECT_EQ(x, 1);
    // After entering by name, the name reported is the one asked for, not the spelling in the
    // file.
    EXPECT_STREQ(archive.GetSectionName(), "A");
    archive.LeaveSection();
    EXPECT_FALSE(archive.EnterSection("B")); // passed over
    // The failed entry is left like a successful one; without this the calls would no longer pair
    // up.
    archive.LeaveSection();
    EXPECT_STREQ(archive.GetSectionName(), "root");
    EXPECT_FALSE(archive.EnterSection("A")); // the parent stayed at its end
    archive.LeaveSection();
    // Goes back to the first child of the current section, which makes B reachable again.
    ASSERT_TRUE(archive.ResetSection());
    EXPECT_TRUE(archive.EnterSection("B"));
    archive.LeaveSection();
    // Takes whatever section follows B, and here the name reported is the one in the file.
    ASSERT_TRUE(archive.EnterNextSection());
    EXPECT_STREQ(archive.GetSectionName(), "a");
    archive.LeaveSection();
    // The first a was just left, so the search finds the second, with x="2".
    ASSERT_TRUE(archive.EnterSection("a"));
    EXPECT_TRUE(VFS::SerializeAttrib(archive, "x", x));
    EXPECT_EQ(x, 2);
    // Tag on a section without child elements hands over the section's own text.
    nstd::string text;
    EXPECT_TRUE(archive.IsSectionEnd());
    EXPECT_TRUE(archive.Tag());
    EXPECT_TRUE(archive.Value(text));
    EXPECT_EQ(Str(text), "own text");
    archive.LeaveSection();
    EXPECT_FALSE(archive.EnterNextSection());
    archive.LeaveSection();
    // The leave before this one answers the failed EnterNextSection; this one leaves root.
    archive.LeaveSection();
    EXPECT_STREQ(archive.GetSectionName(), "");
    // The top level rewinds like any section.
    EXPECT_FALSE(archive.EnterSection("Root"));
    archive.LeaveSection();
    EXPECT_TRUE(archive.ResetSection());
    EXPECT_TRUE(archive.EnterSection("Root"));
    archive.LeaveSection();
}

TEST(XmlArchiveTest, CountingSections)
{
    Loaded file("<L><Item/><x/><item/><Items size=\"3\"><I/></Items><ITEM/><Few size=\"1\"><I/><I/></Few></L>");
    VFS::IOArchive& archive = file.loader;
    VFS::ArchiveSection root(archive, "L");
    // Item, item and ITEM count, x does not, and neither does Items: the whole name has to match.
    EXPECT_EQ(VFS::CountSections(archive, "item"), 3);
    EXPECT_TRUE(archive.EnterSection("Item")); // rewound
    archive.LeaveSection();
    {
        // A declared size claims no more items than the file holds, and bounds those it does.
        VFS::ArchiveSection items(archive, "Items");
        EXPECT_EQ(VFS::CountSections(archive, "I"), 1);
        int counted = 0;
        // EnterNext and Leave form a pair for each item, and the loop ends at the first EnterNext
        // that finds nothing more.
        for (VFS::ArchiveSection item(archive); item.EnterNext(); item.Leave())
            ++counted;
        EXPECT_EQ(counted, 1);
    }
    // Searched as a sibling of Items, which works because the block above has already left that
    // section. Its declared size of 1 hides the second of its two items.
    VFS::ArchiveSection few(archive, "Few");
    EXPECT_EQ(VFS::CountSections(archive, "I"), 1);
}

TEST(XmlArchiveTest, AttributeValuesComeBeforeChildSections)
{
    std::ostringstream out;
    {
        VFS::SaverXml saver(out, "w.xml");
        VFS::ArchiveSection root(saver, "W");
        int numbers[] = { 3, 4 };
        saver.Attrib("x");
        // Both numbers go into the one attribute selected before, separated by a space.
        saver.GetValueStream().Values(numbers, 2);
        // Opening the child finishes the start tag of W, so x had to be written before this.
        VFS::ArchiveSection child(saver, "C");
        EXPECT_STREQ(saver.GetSectionName(), "C");
    }
    EXPECT_EQ(out.str(), "<?xml version=\"1.0\"?>\n<W x=\"3 4\">\n    <C />\n</W>\n");
}

TEST(XmlArchiveTest, WritersCannotWalkBack)
{
    // Declared before the saver so that it outlives it.
    testing_support::MessageBoxRecorder boxes;
    std::ostringstream out;
    VFS::SaverXml saver(out, "w.xml");
    // A writer has no position to ask about or return to. Both calls answer false and each raises
    // a box, hence the two expected below.
    EXPECT_FALSE(saver.IsSectionEnd());
    EXPECT_FALSE(saver.ResetSection());
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_NE(boxes.boxes()[0].text.find("RTNEVER"), std::string::npos);
}

TEST(XmlArchiveTest, DocumentsThatDoNotParse)
{
    // The quote opened on the second row is never closed; rows count from 1.
    Loaded file("<a>\n  <b x=\"1></a>");
    EXPECT_TRUE(file.loader.HasError());
    EXPECT_EQ(file.loader.GetErrorRow(), 2);
    EXPECT_GT(file.loader.GetErrorColumn(), 0);
    EXPECT_STRNE(file.loader.GetErrorDesc(), "");
    // After a failed parse, entering fails and is still left, and attributes are reported as
    // absent.
    EXPECT_FALSE(file.loader.EnterSection("a"));
    file.loader.LeaveSection();
    int x = 0;
    EXPECT_FALSE(VFS::SerializeAttrib(file.loader, "x", x));
    // An empty input is an error, not a document without sections.
    Loaded empty("");
    EXPECT_TRUE(empty.loader.HasError());
    EXPECT_FALSE(empty.loader.EnterNextSection());
    empty.loader.LeaveSection();
}

// Nested n deep, each level an element with an attribute holding '>' and a comment holding '<a>'.
std::string Nested(int n)
{
    std::string text = "<?xml version=\"1.0\"?>\n<!-- <a><a> -->\n";
    // A level is 28 characters: 9 for the start tag, 4 for <b/> and 15 for the CDATA part. The ">"
    // in the attribute and the "<a>" in the CDATA would mislead a depth count that only looked for
    // angle brackets, as would the tags in the leading comment.
    for (int i = 0; i < n; ++i)
        text += "<a v='>'><b/><![CDATA[<a>]]>";
    for (int i = 0; i < n; ++i)
        text += "</a>";
    return text;
}

TEST(XmlArchiveTest, NestingBeyondTheBoundIsRefusedUnparsed)
{
    // Exactly the bound is accepted, even though the innermost level still holds a <b/>, so an
    // element closed in its own tag does not add to the depth.
    Loaded deepest(Nested(VFS::LoaderXml::kMaxDepth));
    EXPECT_FALSE(deepest.loader.HasError()) << deepest.loader.GetErrorDesc();
    EXPECT_TRUE(deepest.loader.EnterSection("a"));
    deepest.loader.LeaveSection();

    // Deep enough to overflow the parser's stack, were it parsed.
    Loaded hostile(Nested(40000));
    EXPECT_TRUE(hostile.loader.HasError());
    EXPECT_STREQ(hostile.loader.GetErrorDesc(), "Elements nested too deeply.");
    // The declaration and the comment take rows 1 and 2, so the nesting begins on row 3.
    EXPECT_EQ(hostile.loader.GetErrorRow(), 3);
    // Points at the first start tag beyond the bound: kMaxDepth levels of 28 characters lie before
    // it, and columns count from 1.
    EXPECT_EQ(hostile.loader.GetErrorColumn(), 1 + VFS::LoaderXml::kMaxDepth * 28);
    EXPECT_FALSE(hostile.loader.EnterSection("a"));
    hostile.loader.LeaveSection();
}

// One element with n attributes, the first of them "a0".
std::string Attributed(int n)
{
    // The element begins on row 2 at column 1, the place the refusal reports.
    std::string text = "<?xml version=\"1.0\"?>\n<e";
    // Each value starts with "=", as in a0='=0', so a count of all equals signs would come out
    // twice too high.
    for (int i = 0; i < n; ++i)
        text += " a" + std::to_string(i) + "='=" + std::to_string(i) + "'";
    return text + "/>";
}

// The parser compares each attribute's name with every one before it in the element.
TEST(XmlArchiveTest, AnElementOfMoreAttributesThanTheBoundIsRefusedUnparsed)
{
    // Exactly the bound is accepted, and the first attribute is still readable.
    Loaded most(Attributed(VFS::LoaderXml::kMaxAttributes));
    EXPECT_FALSE(most.loader.HasError()) << most.loader.GetErrorDesc();
    EXPECT_TRUE(most.loader.EnterSection("e"));
    nstd::string first;
    EXPECT_TRUE(VFS::SerializeAttrib(most.loader, "a0", first));
    EXPECT_STREQ(first.c_str(), "=0");
    most.loader.LeaveSection();

    // One above the bound checks the limit itself. With 100000 attributes, comparing each name
    // with those before it would take about 5 billion comparisons.
    for (int n : { VFS::LoaderXml::kMaxAttributes + 1, 100000 }) {
        Loaded hostile(Attributed(n));
        EXPECT_TRUE(hostile.loader.HasError()) << n;
        EXPECT_STREQ(hostile.loader.GetErrorDesc(), "An element with too many attributes.") << n;
        EXPECT_EQ(hostile.loader.GetErrorRow(), 2) << n;
        // The position is the start of the element, not that of the attribute that exceeds the
        // bound.
        EXPECT_EQ(hostile.loader.GetErrorColumn(), 1) << n;
        EXPECT_FALSE(hostile.loader.EnterSection("e")) << n;
        hostile.loader.LeaveSection();
    }
}

} // namespace

/*
 * Checks how XML widget descriptions turn into Proto trees and how those trees borrow from one
 * another. The earlier tests hand text straight to ReadText, which returns null when the read
 * fails. The later ones write files, call ParseManifest to mount them and read the records, then
 * LoadGroup, and only then look up an id with Proto. That order matters, because the descriptions
 * are read from the mounted folder while the group loads, and LoadGroup is what reports a missing
 * target or a broken file.
 */
#include "gui/GuiFilesFixture.h"

#include "vorn/_zeth/gui/GuiPropsRes.h"

#include <string>

using gui_testing::GuiFilesTest;
using Zeth::Gui::ProtoPtr;

namespace {

// Gives a visible marker in place of a null pointer, so when FindString finds nothing the
// comparison fails with a readable message.
std::string Text(const Zeth::Gui::Props& props, const char* key)
{
    const nstd::string* text = props.FindString(key);
    return text ? text->c_str() : "<none>";
}

} // namespace

// A value's lookup key is its key attribute, a dot and the element name, so a Flags element with
// key align is found as align.flags. Without a key attribute the element name alone serves, as
// with text. The value may stand in val or in the element's body.
TEST_F(GuiFilesTest, ValueElementsAreStoredUnderKeyAndElementName)
{
    const ProtoPtr proto = ReadText(R"x(<Widget idx="3" pos="10,20" text="Hello" type="Group" visible="0">
  <Color key="text" val="(10,20,30,40)"/>
  <Color key="back">(1, 2, 3, 4)</Color>
  <Color key="frame"/>
  <Flags key="align">6</Flags>
  <Flags key="back" val="1"/>
  <Text key="command">goto</Text>
  <Text>first</Text>
  <Text>second</Text>
  <_Editor anything="at all"/>
</Widget>)x");
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->idx, 3);
    EXPECT_EQ(proto->pos, (Quodle::TPoint<int> { 10, 20 }));
    // Attributes left out keep a marker, (-1, -1) for a size and kUnset for a switch. An explicit
    // 0 is kOff instead, and taking values over from a base depends on that difference.
    EXPECT_EQ(proto->size, (Quodle::TPoint<int> { -1, -1 }));
    EXPECT_EQ(std::string(proto->text.c_str()), "Hello");
    EXPECT_EQ(proto->visible, Zeth::Gui::Proto::kOff);
    EXPECT_EQ(proto->finger, Zeth::Gui::Proto::kUnset);

    Zeth::Color color;
    ASSERT_TRUE(proto->FindColor("text.color", color));
    EXPECT_EQ(color, (Zeth::Color { 10, 20, 30, 40 }));
    // The key was written as back, so lookups ignore case.
    ASSERT_TRUE(proto->FindColor("BACK.COLOR", color));
    EXPECT_EQ(color, (Zeth::Color { 1, 2, 3, 4 }));
    ASSERT_TRUE(proto->FindColor("frame.color", color));
    // A Color with neither val nor body reads as opaque white.
    EXPECT_EQ(color, (Zeth::Color { 255, 255, 255, 255 }));
    EXPECT_FALSE(proto->FindColor("command.text", color)) << "a value of another kind is no colour";

    int flags = 0;
    ASSERT_TRUE(proto->FindInt("align.flags", flags));
    EXPECT_EQ(flags, 6);
    ASSERT_TRUE(proto->FindInt("back.flags", flags));
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(Text(*proto, "command.text"), "goto");
    // The text attribute and the Text element are kept apart: proto->text still holds "Hello"
    // while this key holds the element's value.
    EXPECT_EQ(Text(*proto, "text"), "second") << "a later value of a key replaces the earlier";
    // An _Editor element leaves no value and, unlike the Mesh of the next test, does not fail the
    // read.
    EXPECT_EQ(proto->FindValue("_Editor"), nullptr);
}

// One unknown element voids the whole read at any depth: a Mesh inside three Widgets gives null,
// not a tree without it.
TEST_F(GuiFilesTest, AnElementThatIsNoValueFailsTheRead)
{
    EXPECT_EQ(ReadText(R"x(<Widget><Mesh key="x"/></Widget>)x"), nullptr);
    EXPECT_EQ(ReadText(R"x(<Widget><Widget><Widget><Mesh/></Widget></Widget></Widget>)x"), nullptr);
    EXPECT_EQ(ReadText(R"x(<Group/>)x"), nullptr) << "no Widget element";
}

// The folder comes from the name passed to ReadText, here guis\sub, and forward slashes become
// backslashes. For the key images, ..\art/ climbs one level to guis\art\. A nested widget resolves
// against the same folder.
TEST_F(GuiFilesTest, PathsResolveAgainstTheDescriptionsFolder)
{
    const ProtoPtr proto = ReadText(R"x(<Widget>
  <Path key="class">scripts/menu</Path>
  <Path key="images" val="..\art/"/>
  <Path key="up">../common/frame</Path>
  <Text key="note">scripts/menu</Text>
  <Widget><Path key="class">item</Path></Widget>
</Widget>)x",
        "guis\\sub\\menu.xml");
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(Text(*proto, "class.path"), "guis\\sub\\scripts\\menu");
    EXPECT_EQ(Text(*proto, "images.path"), "guis\\art\\") << "a folder keeps its separator";
    EXPECT_EQ(Text(*proto, "up.path"), "guis\\common\\frame");
    EXPECT_EQ(Text(*proto, "note.text"), "scripts/menu") << "only path keys are resolved";
    ASSERT_EQ(proto->children.size(), 1u);
    EXPECT_EQ(Text(*proto->children[0], "class.path"), "guis\\sub\\item");

    // Resolving again changes nothing.
    Zeth::Gui::ResolveContext elsewhere { vorn::Path("other\\place\\x.xml"), nullptr, nullptr };
    // Joining the stored path a second time would put it under other\place; it must stay bound to
    // the folder it was first resolved against.
    proto->Resolve(elsewhere);
    EXPECT_EQ(Text(*proto, "class.path"), "guis\\sub\\scripts\\menu");
}

TEST_F(GuiFilesTest, APrototypeTakesOverWhatItsBaseHasAndItLacks)
{
    const ProtoPtr proto = ReadText(R"x(<Widget type="Group">
  <Resources>
    <Props id="LOOK"><Color key="frame" val="(9,9,9,9)"/><Flags key="list">2</Flags></Props>
    <Widget id="BASE" idx="5" size="100,50" text="Base" type="Button" finger="1" fillback="0" props="LOOK">
      <Color key="back" val="(1,1,1,1)"/>
      <Color key="text" val="(2,2,2,2)"/>
      <Widget idx="51"/>
      <Widget idx="52"/>
    </Widget>
  </Resources>
  <Widget proto="BASE" text="Own" fillback="1">
    <Color key="text" val="(3,3,3,3)"/>
    <Widget idx="61"/>
  </Widget>
  <Widget proto="MISSING" idx="7"/>
</Widget>)x");
    ASSERT_NE(proto, nullptr);
    ASSERT_EQ(proto->children.size(), 2u);
    const Zeth::Gui::Proto& own = *proto->children[0];
    EXPECT_EQ(own.idx, 5);
    EXPECT_EQ(own.size, (Quodle::TPoint<int> { 100, 50 }));
    EXPECT_EQ(own.pos, (Quodle::TPoint<int> { -1, -1 }));
    EXPECT_EQ(std::string(own.text.c_str()), "Own");
    EXPECT_EQ(std::string(own.type.c_str()), "Button");
    EXPECT_EQ(own.finger, Zeth::Gui::Proto::kOn);
    EXPECT_EQ(own.fillback, Zeth::Gui::Proto::kOn);
    // Neither the widget nor BASE states disable, nor pos above, so both keep their unset markers.
    EXPECT_EQ(own.disable, Zeth::Gui::Proto::kUnset);

    Zeth::Color color;
    ASSERT_TRUE(own.FindColor("text.color", color));
    EXPECT_EQ(color.red, 3) << "its own value stays";
    ASSERT_TRUE(own.FindColor("back.color", color));
    EXPECT_EQ(color.red, 1);
    // The widget itself names no props; the value is reached from BASE through its set LOOK.
    ASSERT_TRUE(own.FindColor("frame.color", color)) << "through the base's parent set";
    EXPECT_EQ(color.red, 9);

    // Own children first, then the base's.
    ASSERT_EQ(own.children.size(), 3u);
    EXPECT_EQ(own.children[0]->idx, 61);
    EXPECT_EQ(own.children[1]->idx, 51);
    EXPECT_EQ(own.children[2]->idx, 52);

    // A base that cannot be found gives nothing.
    EXPECT_EQ(proto->children[1]->idx, 7);
    EXPECT_TRUE(proto->children[1]->type.empty());
}

// Four kinds of circle appear: A and B name each other as parent sets, SELF names itself, LOOP is
// its own base, and NEST contains a widget based on NEST. Followed without a stop, they would
// never end.
TEST_F(GuiFilesTest, SetsThatNameEachOtherInACircleEndTheirLookups)
{
    const ProtoPtr proto = ReadText(R"x(<Widget props="A">
  <Resources>
    <Props id="A" props="B"><Flags key="a">1</Flags></Props>
    <Props id="B" props="A"><Flags key="b">2</Flags></Props>
    <Props id="SELF" props="SELF"/>
    <Widget id="LOOP" proto="LOOP"><Widget idx="1"/></Widget>
    <Widget id="NEST"><Widget idx="9" proto="NEST"/></Widget>
  </Resources>
  <Widget props="SELF"/>
  <Widget proto="LOOP"/>
  <Widget proto="NEST"/>
</Widget>)x");
    ASSERT_NE(proto, nullptr);
    int value = 0;
    EXPECT_TRUE(proto->FindInt("a.flags", value));
    EXPECT_EQ(value, 1);
    // A key that neither set holds forces the walk from A to B and back to A; a key that exists
    // would end the search early.
    EXPECT_EQ(proto->FindValue("missing"), nullptr);
    EXPECT_EQ(proto->children[0]->FindValue("missing"), nullptr);
    // LOOP has one child of its own; taking itself over as well would make it two.
    EXPECT_EQ(proto->children[1]->children.size(), 1u) << "a prototype is not its own base";
    const Zeth::Gui::Proto& nest = *proto->children[2];
    ASSERT_EQ(nest.children.size(), 1u);
    EXPECT_EQ(nest.children[0]->idx, 9);
    EXPECT_TRUE(nest.children[0]->children.empty()) << "a prototype is never its own child";
}

// ALIAS stands before MENU in the manifest, so its reference is met before the target is loaded.
// The target must be loaded on demand for both ids to give the same Proto.
TEST_F(GuiFilesTest, ManifestRecordsLoadDescriptionsAndShareThemByReference)
{
    EXPECT_EQ(Zeth::Gui::Res::TypeId(), 10);
    Write("guis/sub/menu.xml", R"x(<Widget idx="1">
  <Resources><Widget id="ITEM" path="item"/></Resources>
  <Path key="class">menu</Path>
  <Widget proto="ITEM"/>
</Widget>)x");
    // Reached through the path "item" in menu.xml, which is taken relative to guis/sub and
    // completed with .xml.
    Write("guis/sub/item.xml", R"x(<Widget idx="2" type="Button"/>)x");
    ParseManifest(R"x(<Gui.Widget id="ALIAS" path="!ref:MENU"/>
<Gui.Widget id="MENU" path="guis/sub/menu"/>)x");
    EXPECT_EQ(LoadGroup(), "");

    const ProtoPtr menu = Proto("MENU");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Proto("ALIAS"), menu) << "the alias loaded its target first";
    EXPECT_EQ(Text(*menu, "class.path"), "guis\\sub\\menu");
    ASSERT_EQ(menu->children.size(), 1u) << "a Resources section is no child";
    EXPECT_EQ(std::string(menu->children[0]->type.c_str()), "Button");
    EXPECT_EQ(Zeth::Gui::Res::GetProto(nullptr), nullptr);

    mManager.UnloadGroup("Init");
    EXPECT_EQ(Proto("MENU"), nullptr);
}

// Loading A reads a.xml, which needs b.xml for B, whose own record A points back at a.xml while
// that is still being read. The inner request gets no base, which ends the recursion.
TEST_F(GuiFilesTest, DescriptionsThatNameEachOthersFilesAreReadOnce)
{
    Write("guis/a.xml",
        R"x(<Widget idx="1"><Resources><Widget id="B" path="b"/></Resources><Widget proto="B"/></Widget>)x");
    Write("guis/b.xml",
        R"x(<Widget idx="2"><Resources><Widget id="A" path="a"/></Resources><Widget proto="A"/></Widget>)x");
    ParseManifest(R"x(<Gui.Widget id="A" path="guis/a"/>)x");
    EXPECT_EQ(LoadGroup(), "");
    const ProtoPtr a = Proto("A");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->children.size(), 1u);
    EXPECT_EQ(a->children[0]->idx, 2) << "the child takes over b's root";
    EXPECT_EQ(a->children[0]->children.size(), 1u) << "b's child found no base while a was being read";
}

TEST_F(GuiFilesTest, ManifestRecordsReportMissingTargetsAndBrokenFiles)
{
    Write("guis/broken.xml", R"x(<Widget><Widget><Mystery/></Widget></Widget>)x");
    struct Case {
        const char* record;
        const char* error;
    };
    // The .xml ending is added when the record lacks it and shows in the message: guis/absent
    // becomes guis/absent.xml, while guis/broken.xml gets no second ending.
    const Case cases[] = {
        { R"x(<Gui.Widget id="A" path="!ref:NOWHERE"/>)x", "Gui Ref not found: !ref:NOWHERE" },
        { R"x(<Gui.Widget id="B" path="guis/absent"/>)x",
            R"(the gui resource "guis/absent.xml" could not be loaded)" },
        { R"x(<Gui.Widget id="C" path="guis/broken.xml"/>)x",
            R"(the gui resource "guis/broken.xml" could not be loaded)" },
    };
    for (const Case& c : cases) {
        // Character 16 of each record is its id letter, giving GroupA, GroupB and GroupC, so each
        // LoadGroup meets only its own record. A record with a different beginning would need
        // another index.
        const std::string group = std::string("Group") + c.record[16];
        ParseManifest(c.record, group);
        EXPECT_EQ(LoadGroup(group), c.error) << c.record;
    }
    EXPECT_EQ(Proto("C"), nullptr) << "nothing of a description that reads only in part is kept";
}

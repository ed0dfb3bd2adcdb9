#include "tools/check/ContentCheck.h"
#include "e2e/SaltmarshData.h"
#include "e2e/TidewaterData.h"
#include "support/PakBuilder.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "tools/content/FontRenderer.h"
#include "tools/content/PictureRecipe.h"
#include "tools/content/VorbisEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using testing_support::ProgramRun;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

std::string Png()
{
    content::Surface surface = content::MakeSurface(4, 4);
    return content::EncodePng(surface.get());
}

// file -> messages
std::map<std::string, std::string> Check(const TempDir& dir)
{
    std::map<std::string, std::string> found;
    for (const content::ContentError& error : content::CheckDataFolder(dir.path()))
        found[error.file] += error.message + "\n";
    return found;
}

// Every fault as the check prints it, sorted.
std::vector<std::string> Lines(const TempDir& dir)
{
    std::vector<std::string> lines;
    for (const content::ContentError& error : content::CheckDataFolder(dir.path()))
        lines.push_back(content::Line(error));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The texts of the location "Cove", without some.
std::string CoveStrings(const std::set<std::string>& without = {})
{
    std::string table = "<StringTable>";
    for (const char* id : { "TIP_SHELL", "TIP_NET", "SIGN_TEXT", "FIND_SHELL", "CRAB_1", "CRAB_2" }) {
        if (!without.count(id))
            table += std::string("<String id=\"") + id + "\" text=\"" + id + "\"/>";
    }
    return table + "</StringTable>";
}

// A game of one location, "Cove", with one hidden-object level, "Beach", whose links, layers,
// texts, tooltips and list all resolve, written loose beside one good archive. Object files come in
// both forms; one layer's picture lies in the level's folder, the other's below the data root; the
// crab group of two objects shows the counted texts CRAB_2 and CRAB_1, never CRAB itself.
void WriteCove(const TempDir& dir)
{
    testing_support::WritePak(dir / "_datapaks/base.pak", { { "notes/readme.txt", "notes" } });
    const std::map<std::string, std::string> files = {
        { "locations/GameStructure.xml",
            "<GameStructure><Normal><Location path=\"Cove\"/></Normal></GameStructure>" },
        { "locations/Cove/Location.xml",
            "<Location><Levels><Level path=\"Beach\" i_spy=\"true\"/></Levels></Location>" },
        { "strings/Cove.str.xml", CoveStrings() },
        { "locations/Cove/Beach/gameobjects.xml", R"(<Scene><GameObjects>
  <GameObject name="Shell" type="SpyObj" tooltip="TIP_SHELL"><SGxObject path="objs/shell.obj"/><State/></GameObject>
  <GameObject name="Sign" type="ClickObj"><SGxObject path="objs/sign.obj"/><State/>
    <Objects><Object name="Net" tooltip="TIP_NET"/></Objects></GameObject>
  <GameObject name="Crab1" type="SpyObj"><SGxObject path="objs/crab.obj"/><State/></GameObject>
  <GameObject name="Crab2" type="SpyObj"><SGxObject path="objs/crab.obj.xml"/><State/></GameObject>
  <GameObject name="Spray" type="AnimaObj"><PSystem path="spray" rect="0 0 10 10" z="1"/><State/></GameObject>
  <Anima name="Foam" path="foam"/>
  <Anima name="Gull" path="images/gull"/>
</GameObjects></Scene>)" },
        { "locations/Cove/Beach/ISpy.xml", R"(<GameObjects>
  <Group name="FIND_SHELL"><Object name="Shell"/></Group>
  <Group name="CRAB"><Object name="Crab1"/><Object name="Crab2"/></Group>
</GameObjects>)" },
        { "locations/Cove/Beach/objs/shell.obj.xml",
            "<SceneGraph><Resources/><Primitive rect=\"0 0 8 8\"/></SceneGraph>" },
        { "locations/Cove/Beach/objs/sign.obj.xml",
            "<Sign><SceneGraph><Resources/><Group><Text text=\"SIGN_TEXT\"/>"
            "<Text text=\"Gone fishing\"/></Group></SceneGraph></Sign>" },
        { "locations/Cove/Beach/objs/crab.obj.xml",
            "<Object><SceneGraph><Resources/><Primitive rect=\"0 0 4 4\"/></SceneGraph></Object>" },
        { "locations/Cove/Beach/spray.xml", "<ParticleSystem><Params Rate=\"5\"/></ParticleSystem>" },
        { "locations/Cove/Beach/foam.png", Png() },
        { "images/gull.png", Png() },
    };
    for (const auto& [path, text] : files)
        dir.write("_datadirs/" + path, text);
}

} // namespace

TEST(ContentCheck, AGoodDataFolderHasNoFaults)
{
    TempDir dir;
    const content::RenderedFont font = content::RenderFont(content::FontStyle(), KORVANE_FONT_FOLDER, "small.png");
    testing_support::WritePak(dir / "_datapaks/base.pak",
        {
            { "properties/resources.xml", R"(<ResourceManifest><Resources id="Init">
  <Image id="IMAGE_LOGO" path="images\logo"/>
  <Font id="FONT_SMALL" path="fonts\small.txt"/>
  <StringTable id="STR_COMMON" path="strings\common.str.xml"/>
  <Sound id="SOUND_BEEP" path="sounds\beep" volume="0.5"/>
</Resources></ResourceManifest>)" },
            { "images/logo.png", Png() },
            { "fonts/small.txt", font.descriptor },
            { "fonts/small.png", font.picture },
            { "strings/common.str.xml", R"(<StringTable><String id="A" text="a"/></StringTable>)" },
            { "sounds/beep.ogg", content::EncodeVorbis(std::vector<float>(4410, 0.1f), 44100, 1) },
            { "scripts/level.nut", "function onMouseUp(x, y) { return x + y; }" },
            { "objs/Logo/logo.obj.xml",
                "<Object><SceneGraph><Resources/><Group><Primitive rect=\"0 0 8 "
                "8\"/></Group></SceneGraph></Object>" },
            // The game reads both forms: the scene graph below a root of any name, or as the root.
            { "objs/Logo/frame.obj.xml",
                "<Frame><SceneGraph><Resources/><Primitive rect=\"0 0 8 8\"/></SceneGraph></Frame>" },
            { "objs/Logo/dot.obj.xml", "<SceneGraph><Resources/><Primitive elli=\"4 4 2\"/></SceneGraph>" },
            { "locations/!BeltPack/BeltPack.xml", R"(<BeltPack><BeltPackItems>
  <Item location="Shore" id="key" path="items/key"/></BeltPackItems></BeltPack>)" },
            { "locations/!BeltPack/items/key.xml",
                "<SceneGraph><Resources/><Group><Primitive rect=\"0 0 8 8\"/></Group></SceneGraph>" },
        });
    std::filesystem::create_directories(dir / "_datadirs");
    EXPECT_EQ(Check(dir), (std::map<std::string, std::string> {}));
}

// Every kind of fault is listed under its file, a loose file replacing a good one in a pak
// included; the check goes on after each.
TEST(ContentCheck, EveryFaultIsListedUnderItsFile)
{
    TempDir dir;
    testing_support::WritePak(dir / "_datapaks/base.pak",
        {
            { "properties/resources.xml", R"(<ResourceManifest><Resources id="Game">
  <Sound id="SOUND_GONE" path="sounds\gone"/>
  <Image id="IMAGE_GONE" path="images\gone"/>
</Resources></ResourceManifest>)" },
            { "locations/Settings.xml", "<Settings/>" },
        });
    dir.write("_datadirs/locations/Settings.xml", "<Settings><Open></Settings>");
    dir.write("_datadirs/images/broken.png", Png().substr(0, 40));
    dir.write("_datadirs/sounds/noise.ogg", "OggS but not really");
    dir.write("_datadirs/fonts/bad.txt", "CreateLayer Main;\nLayerSetHeight Other 3;\n");
    dir.write("_datadirs/scripts/level.nut", "function broken( {");
    dir.write("_datadirs/strings/common.str.xml", "<NotATable/>");
    dir.write("_datadirs/objs/Lamp/lamp.obj.xml", "<Object><Scene/></Object>");
    // A belt-pack item without its object file would show as an empty slot.
    dir.write("_datadirs/locations/!BeltPack/BeltPack.xml", R"(<BeltPack><BeltPackItems>
  <Item location="Shore" id="rope" path="items/rope"/><Item location="Shore" id="net" path="items/net"/></BeltPackItems></BeltPack>)");
    dir.write("_datadirs/locations/!BeltPack/items/net.xml", "<Object><Scene/></Object>");
    const auto found = Check(dir);
    EXPECT_EQ(found.size(), 9u);
    const std::multimap<std::string, std::string> expected = {
        { "properties/resources.xml", "group Game" },
        { "properties/resources.xml", "sound SOUND_GONE: no file sounds/gone.ogg" },
        { "locations/Settings.xml", "line 1" },
        { "images/broken.png", "cannot be decoded" },
        { "sounds/noise.ogg", "decodes" },
        { "fonts/bad.txt", "Undefined Layer" },
        { "scripts/level.nut", "line 1" },
        { "strings/common.str.xml", "no string table" },
        { "objs/Lamp/lamp.obj.xml", "SceneGraph" },
        { "locations/!BeltPack/BeltPack.xml",
            "item rope: no object file locations/!BeltPack/items/rope.xml" },
        { "locations/!BeltPack/BeltPack.xml", "item net: object file: no \"SceneGraph\"" },
    };
    for (const auto& [file, words] : expected) {
        auto it = found.find(file);
        ASSERT_NE(it, found.end()) << file;
        EXPECT_NE(it->second.find(words), std::string::npos) << file << ": " << it->second;
    }
}

// Aliases may point into interchangeable sets of weak records (standard and large cursors): they
// are checked with each set in place, and a set that lacks a target is named.
TEST(ContentCheck, AliasesIntoInterchangeableSetsAreCheckedWithEachSet)
{
    const auto manifest = [](const char* bigCursor) {
        return std::string(R"(<ResourceManifest>
  <Resources id="Cursors"><Ref id="CURSOR_HAND" path="CUR_HAND"/></Resources>
  <Resources id="Cursors-Std"><SetDefaults weak="1"/>
    <Image id="IMG_HAND" path="cursors\hand"/><Cursor id="CUR_HAND" path="IMG_HAND"/></Resources>
  <Resources id="Cursors-Big"><SetDefaults weak="1"/>
    <Image id="IMG_HAND" path="cursors\hand"/><Cursor id=")")
            + bigCursor + R"(" path="IMG_HAND"/></Resources>
</ResourceManifest>)";
    };
    TempDir good;
    testing_support::WritePak(good / "_datapaks/base.pak",
        { { "properties/resources.xml", manifest("CUR_HAND") }, { "cursors/hand.png", Png() } });
    EXPECT_EQ(Check(good), (std::map<std::string, std::string> {}));

    TempDir lacking;
    testing_support::WritePak(lacking / "_datapaks/base.pak",
        { { "properties/resources.xml", manifest("CUR_POINT") }, { "cursors/hand.png", Png() } });
    const auto found = Check(lacking);
    ASSERT_EQ(found.size(), 1u);
    const std::string& messages = found.begin()->second;
    EXPECT_NE(messages.find("group Cursors (with Cursors-Big): Ref resource not found: CUR_HAND"), std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("Cursors-Std)"), std::string::npos) << messages;
}

TEST(ContentCheck, AFolderWithoutPaksIsAFault)
{
    TempDir dir;
    const auto found = Check(dir);
    ASSERT_EQ(found.count("_datapaks"), 1u);
}

TEST(ContentCheck, AGoodGameHasNoFaults)
{
    TempDir dir;
    WriteCove(dir);
    EXPECT_EQ(Lines(dir), std::vector<std::string> {});
    // Loose files alone play as well.
    std::filesystem::remove(dir / "_datapaks/base.pak");
    EXPECT_EQ(Lines(dir), std::vector<std::string> {});
}

// The location's table lies only below "localized": the check finds its texts where the game's
// language mount puts them, and misses them only where the game would.
TEST(ContentCheck, TextsAreLookedForThroughTheLanguageMount)
{
    const std::string english = R"(<Localize id="en"/>)";
    const struct {
        std::string localize; // the properties' language section
        std::set<std::string> withoutInEnglish; // keys the English table lacks
        std::set<std::string> missing;
    } cases[] = {
        { english, {}, {} },
        { english, { "TIP_SHELL", "SIGN_TEXT" }, { "TIP_SHELL", "SIGN_TEXT" } },
        // A language without folders of its own takes the English ones.
        { R"(<Localize id="de"/>)", { "CRAB_1" }, { "CRAB_1" } },
        { R"(<Localize id="fr"/>)", { "CRAB_1" }, {} },
        // Without a language nothing is mounted: the game shows no text of the table.
        { "", {}, { "TIP_SHELL", "TIP_NET", "SIGN_TEXT", "FIND_SHELL", "CRAB_1", "CRAB_2" } },
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteCove(dir);
        std::filesystem::remove(dir / "_datadirs/strings/Cove.str.xml");
        dir.write("_datadirs/localized/en/strings/Cove.str.xml", CoveStrings(c.withoutInEnglish));
        dir.write("_datadirs/localized/fr/strings/Cove.str.xml", CoveStrings());
        dir.write("_datadirs/properties/properties.xml",
            R"(<App.Properties><Props><Localized.en texts="en"/><Localized.fr texts="fr"/></Props>)"
                + c.localize + "</App.Properties>");
        std::set<std::string> missing;
        for (const std::string& line : Lines(dir)) {
            const std::size_t at = line.find(" is not in strings/Cove.str.xml");
            ASSERT_NE(at, std::string::npos) << line;
            const std::size_t key = line.rfind(' ', at - 1) + 1;
            missing.insert(line.substr(key, at - key));
        }
        EXPECT_EQ(missing, c.missing) << c.localize;
    }
}

// Archives are checked as the game mounts them, and every level of the game structure as the game
// builds it: each broken input of the table, put into the good game, prints its lines and no other.
TEST(ContentCheck, EachBrokenInputPrintsItsLines)
{
    const std::string zip
        = testing_support::MakePakBytes({ { "notes/more.txt", std::string(3000, 'm') } }, false);
    const std::string level = "locations/Cove/Beach/gameobjects.xml: ";
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> damage;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "an archive cut short",
            [&](const TempDir& dir) { dir.write("_datapaks/more.pak", zip.substr(0, zip.size() / 2)); },
            { "_datapaks/more.pak: is no zip archive that opens: it is cut short, or another kind of "
              "file" } },
        { "an archive that is no zip",
            [](const TempDir& dir) { dir.write("_datapaks/more.pak", "plain text"); },
            { "_datapaks/more.pak: is no zip archive that opens: it is cut short, or another kind of "
              "file" } },
        { "neither an archive nor loose files",
            [](const TempDir& dir) {
                std::filesystem::remove(dir / "_datapaks/base.pak");
                std::filesystem::remove_all(dir / "_datadirs");
            },
            { "_datapaks: holds no \".pak\" archive, and \"_datadirs\" no loose files" } },
        { "an archive member whose data is damaged",
            [&](const TempDir& dir) {
                std::string damaged = zip;
                damaged[damaged.find(std::string(3000, 'm')) + 100] = 'X';
                dir.write("_datapaks/more.pak", damaged);
            },
            { "notes/more.txt: cannot be read" } },
        { "a location whose description is missing",
            [](const TempDir& dir) {
                dir.write("_datadirs/locations/GameStructure.xml",
                    "<GameStructure><Normal><Location path=\"Cove\"/></Normal><Extra><Location "
                    "path=\"Reef\"/></Extra>"
                    "</GameStructure>");
            },
            { "locations/GameStructure.xml: location Reef: its Location.xml does not load" } },
        { "a level without its file",
            [](const TempDir& dir) {
                std::filesystem::remove(dir / "_datadirs/locations/Cove/Beach/gameobjects.xml");
            },
            { "locations/Cove/Location.xml: level Beach: no locations/Cove/Beach/gameobjects.xml" } },
        { "a linked object file that is missing",
            [](const TempDir& dir) {
                std::filesystem::remove(dir / "_datadirs/locations/Cove/Beach/objs/sign.obj.xml");
            },
            { level + "SGxObject Beach.Sign: no object file locations/Cove/Beach/objs/sign.obj.xml" } },
        { "a linked object file without a picture",
            [](const TempDir& dir) {
                dir.write("_datadirs/locations/Cove/Beach/objs/crab.obj.xml", "<Object><Scene/></Object>");
            },
            { level
                    + "SGxObject Beach.Crab1: object file: no \"SceneGraph\" that builds a node tree in "
                      "locations/Cove/Beach/objs/crab.obj.xml",
                level
                    + "SGxObject Beach.Crab2: object file: no \"SceneGraph\" that builds a node tree in "
                      "locations/Cove/Beach/objs/crab.obj.xml",
                "locations/Cove/Beach/objs/crab.obj.xml: object file: no \"SceneGraph\" that builds a node "
                "tree" } },
        { "a linked particle file that is missing",
            [](const TempDir& dir) {
                std::filesystem::remove(dir / "_datadirs/locations/Cove/Beach/spray.xml");
            },
            { level + "PSystem Beach.Spray: no particle file locations/Cove/Beach/spray.xml" } },
        { "a layer picture that is nowhere",
            [](const TempDir& dir) {
                std::filesystem::remove(dir / "_datadirs/locations/Cove/Beach/foam.png");
            },
            { level + "layer Beach.Foam: no picture foam in locations/Cove/Beach/ or the data root" } },
        { "tooltips the location's table lacks",
            [](const TempDir& dir) {
                dir.write("_datadirs/strings/Cove.str.xml", CoveStrings({ "TIP_SHELL", "TIP_NET" }));
            },
            { level + "tooltip TIP_NET is not in strings/Cove.str.xml",
                level + "tooltip TIP_SHELL is not in strings/Cove.str.xml" } },
        { "a picture's text the location's table lacks",
            [](const TempDir& dir) {
                dir.write("_datadirs/strings/Cove.str.xml", CoveStrings({ "SIGN_TEXT" }));
            },
            { level + "SGxObject Beach.Sign: text SIGN_TEXT is not in strings/Cove.str.xml" } },
        { "list texts the location's table lacks",
            [](const TempDir& dir) {
                dir.write("_datadirs/strings/Cove.str.xml", CoveStrings({ "FIND_SHELL", "CRAB_2" }));
            },
            { "locations/Cove/Beach/ISpy.xml: text CRAB_2 is not in strings/Cove.str.xml",
                "locations/Cove/Beach/ISpy.xml: text FIND_SHELL is not in strings/Cove.str.xml" } },
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteCove(dir);
        c.damage(dir);
        EXPECT_EQ(Lines(dir), c.lines) << c.name;
    }
}

// The program as a developer runs it.
TEST(ContentCheckProgram, AnswersHelpAndEndsByWhatItFound)
{
    const ProgramRun help = RunProgram(KORVANE_CHECK, { "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: korvane-check DATA_FOLDER\n", 0), 0u) << help.out;

    const ProgramRun wrong = RunProgram(KORVANE_CHECK, {});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.err.rfind("usage: korvane-check", 0), 0u) << wrong.err;

    TempDir good;
    testing_support::WritePak(good / "_datapaks/base.pak", { { "notes/readme.txt", "notes" } });
    const ProgramRun clean = RunProgram(KORVANE_CHECK, { good.path().string() });
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.out, "");

    // A folder whose only archive is broken does not pass.
    TempDir broken;
    broken.write("_datapaks/base.pak",
        testing_support::MakePakBytes({ { "notes/readme.txt", "notes" } }).substr(0, 30));
    const ProgramRun faults = RunProgram(KORVANE_CHECK, { broken.path().string() });
    EXPECT_EQ(faults.exitCode, 1);
    EXPECT_EQ(faults.out,
        "_datapaks/base.pak: is no zip archive that opens: it is cut short, or another kind of file\n"
        "1 faults in "
            + broken.path().string() + "\n");
}

// The game written by hand for the end-to-end tests reads without a fault as loose files and
// packed, also in the files that its play-through does not reach.
TEST(ContentCheck, TheTidewaterGameHasNoFaults)
{
    for (const auto form :
        { tidewater::DataFolder::Form::LooseFiles, tidewater::DataFolder::Form::Archive }) {
        const tidewater::DataFolder data(form);
        std::string faults;
        for (const content::ContentError& error : content::CheckDataFolder(data.Path()))
            faults += content::Line(error) + "\n";
        EXPECT_EQ(faults, "") << (form == tidewater::DataFolder::Form::Archive ? "packed" : "loose");
    }
}

// Saltmarsh's photo record, bonus chapter, video menu and tables under the language folder.
TEST(ContentCheck, TheSaltmarshGameHasNoFaults)
{
    for (const auto form :
        { tidewater::DataFolder::Form::LooseFiles, tidewater::DataFolder::Form::Archive }) {
        const saltmarsh::DataFolder data(form);
        std::string faults;
        for (const content::ContentError& error : content::CheckDataFolder(data.Path()))
            faults += content::Line(error) + "\n";
        EXPECT_EQ(faults, "") << (form == tidewater::DataFolder::Form::Archive ? "packed" : "loose");
    }
}

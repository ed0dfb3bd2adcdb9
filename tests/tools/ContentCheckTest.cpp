/*
 * Runs the data folder check on small games built in temporary folders and compares its report
 * with the faults expected. The table-driven tests write a good game, apply one change and compare
 * the sorted lines; the others look for words in messages joined by file, or only for an empty
 * report. The good games must themselves be free of faults, or each damaged case would print extra
 * lines. Two tests check complete hand-written games, loose and packed, and one runs the check as
 * a program for its exit codes and output.
 */
#include "tools/check/ContentCheck.h"
#include "e2e/SaltmarshData.h"
#include "e2e/TidewaterData.h"
#include "support/JfifRevision.h"
#include "support/PakBuilder.h"
#include "support/ProgramRun.h"
#include "support/SoundFixtures.h"
#include "support/TempDir.h"
#include "tools/content/FontRenderer.h"
#include "tools/content/PictureRecipe.h"
#include "tools/content/TheoraEncoder.h"
#include "tools/content/VorbisEncoder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using testing_support::ProgramRun;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

// Nothing is drawn on the picture: it serves wherever some small PNG is needed and its content
// does not matter.
std::string Png()
{
    content::Surface surface = content::MakeSurface(4, 4);
    return content::EncodePng(surface.get());
}

// file -> messages
std::map<std::string, std::string> Check(const TempDir& dir)
{
    std::map<std::string, std::string> found;
    // Faults of one file are joined in the order the check gives them, each ended by a newline.
    // The size of the map therefore counts files with faults, not faults.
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
    // Sorting frees the expectations from the order in which the check visits files. Expected
    // lists must be written in byte order, where capitals come before small letters: a line on
    // Beach/ISpy.xml stands before one on Beach/gameobjects.xml.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The texts of the location "Cove", without some.
std::string CoveStrings(const std::set<std::string>& without = {})
{
    // Each key serves as its own text. A name in `without` that is not one of these six keys
    // changes nothing, so a misspelt one leaves the table complete.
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
    // None of the loose files refers to this note, so the archive can be deleted without breaking
    // a link, which AGoodGameHasNoFaults relies on.
    testing_support::WritePak(dir / "_datapaks/base.pak", { { "notes/readme.txt", "notes" } });
    // Paths are relative to _datadirs. Crab1 names its object file as objs/crab.obj and Crab2 as
    // objs/crab.obj.xml, two spellings of one file, so damage to that file concerns both. Shell
    // carries its tooltip itself, while the other tooltip sits on an Object nested inside Sign.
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
    // Writing to a path that exists replaces the file. WriteCoveWithMedia and the damage functions
    // of the tests rely on this to alter the game after it is written.
    for (const auto& [path, text] : files)
        dir.write("_datadirs/" + path, text);
}

// A picture of noise, so that its compressed data is most of its file.
content::Surface Noise(int side)
{
    content::Surface surface = content::MakeSurface(side, side);
    // Cairo wants a flush before its pixels are written directly and mark_dirty afterwards;
    // without the pair it may go on using what it had cached of the surface.
    cairo_surface_flush(surface.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    // The seed is fixed and the sequence of mt19937 is set by the C++ standard, so the picture has
    // the same bytes in each run.
    std::mt19937 random(7);
    // Rows are stride bytes apart, which can be more than the pixels need, so stride times height
    // covers the whole buffer, padding included.
    for (int i = 0; i < cairo_image_surface_get_stride(surface.get()) * side; ++i)
        pixels[i] = static_cast<unsigned char>(random());
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

std::string RandomBytes(std::size_t count)
{
    // The constant seed makes calls with the same count return the same bytes, so a case that
    // fails on them fails again in the same way.
    std::mt19937 random(11);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The PNG with its header's width changed (its checksum mended, so that only the width is wrong).
std::string WithWidth(std::string png, std::uint32_t width)
{
    // The width of a PNG starts at byte 16, after the 8-byte signature and the length and type of
    // the IHDR chunk, 4 bytes each. It is stored high byte first: 20000 is 0x4E20, which gives the
    // bytes 00 00 4E 20. The string must hold the whole header chunk, 33 bytes.
    for (int i = 0; i < 4; ++i)
        png[16 + static_cast<std::size_t>(i)] = static_cast<char>(width >> (24 - 8 * i));
    // A PNG checksum covers a chunk's type and data but not its length: from byte 12, 4 bytes of
    // type and 13 of data make 17, and the checksum follows at byte 29. With the old checksum left
    // in place, the picture could be refused for that instead of for its width.
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    for (int i = 0; i < 4; ++i)
        png[29 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// Keeps the front half, rounded down, so a halved picture or sound still begins as a good file
// does and fails only further on.
std::string Half(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

// The game "Cove" with a file of every kind of media the game plays: pictures of both formats,
// sounds of both formats, music, a video, a font, a particle file and the penalty scene naming
// pictures of their own, and a second language whose table overrides the base one.
void WriteCoveWithMedia(const TempDir& dir)
{
    WriteCove(dir);
    // Noise compresses badly, so the cuts made later fall into pixel data and leave the header
    // whole. The side of 96 also appears in an expected message, "20000 x 96 pixels".
    const content::Surface noise = Noise(96);
    const content::RenderedFont font = content::RenderFont(content::FontStyle(), KORVANE_FONT_FOLDER, "small.png");
    // The entries for images/gull.png and spray.xml replace the plain ones of WriteCove. DROP lies
    // beside the particle file that names it and PLATE beside the penalty scene, since such paths
    // are looked for from the folder of the naming file. There is no localized/en folder: the base
    // table strings/Cove.str.xml serves English, the language chosen, and only French has a table
    // of its own.
    const std::map<std::string, std::string> files = {
        { "images/sky.jpg", content::EncodeJpeg(noise.get(), 90) },
        { "images/gull.png", content::EncodePng(noise.get()) },
        { "sounds/wave.ogg", bass_test::MakeOgg(bass_test::Sine(22050, 1, 440, 0.3f, 0.5), 22050, 1) },
        { "sounds/bell.wav", bass_test::MakeWav(bass_test::Sine(22050, 1, 880, 0.3f, 0.2), 22050, 1, 16) },
        { "music/theme.ogg", bass_test::MakeOgg(bass_test::Sine(22050, 2, 220, 0.3f, 2.0), 22050, 2) },
        { "video/sea.ogv",
            content::EncodeTheora(16, 16, 10, 3, [&](int) { return noise.get(); }) },
        { "fonts/small.txt", font.descriptor },
        { "fonts/small.png", font.picture },
        { "locations/Cove/Beach/spray.xml",
            "<ParticleSystem><Resources><Image id=\"DROP\" path=\"drop\"/></Resources>"
            "<Params ImageId=\"DROP\" Rate=\"5\"/></ParticleSystem>" },
        { "locations/Cove/Beach/drop.png", Png() },
        { "objs/Penalty/penalty.obj.xml",
            "<Object><SceneGraph><Resources><Image id=\"PLATE\" path=\"plate\"/></Resources>"
            "<Group><XSprite image.id=\"PLATE\"/></Group></SceneGraph></Object>" },
        { "objs/Penalty/plate.png", Png() },
        { "properties/properties.xml",
            R"(<App.Properties><Props><Localized.en texts="en"/><Localized.fr texts="fr"/></Props>)"
            R"(<Localize id="en"/></App.Properties>)" },
        { "localized/fr/strings/Cove.str.xml", CoveStrings() },
    };
    for (const auto& [path, bytes] : files)
        dir.write("_datadirs/" + path, bytes);
}

} // namespace

TEST(ContentCheck, AGoodDataFolderHasNoFaults)
{
    TempDir dir;
    const content::RenderedFont font = content::RenderFont(content::FontStyle(), KORVANE_FONT_FOLDER, "small.png");
    // The manifest writes its paths with backslashes and leaves out the extensions of pictures and
    // sounds, while the archive's members have forward slashes and full names. No fault may come
    // of that difference: images\logo has to lead to images/logo.png, and sounds\beep to
    // sounds/beep.ogg.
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
    // The folder for loose files exists but stays empty, so what is checked here comes from the
    // archive alone.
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
    // The archive's copy of this file is well formed, so a fault reported for it proves that the
    // loose one was read in its place.
    dir.write("_datadirs/locations/Settings.xml", "<Settings><Open></Settings>");
    // Forty bytes hold the signature and the whole header chunk, 33 bytes together, and break off
    // inside the next chunk. The check still speaks of the header here; a cut further on, as at
    // 200 bytes in DamagedMediaAreNamedWithTheirCause, is told as pixels that do not decode.
    dir.write("_datadirs/images/broken.png", Png().substr(0, 40));
    // The text opens with the four letters that start an Ogg page, so the fault expected is a page
    // that ends too early, not an unknown format.
    dir.write("_datadirs/sounds/noise.ogg", "OggS but not really");
    // The second line sets the height of a layer that no line has created.
    dir.write("_datadirs/fonts/bad.txt", "CreateLayer Main;\nLayerSetHeight Other 3;\n");
    dir.write("_datadirs/scripts/level.nut", "function broken( {");
    dir.write("_datadirs/strings/common.str.xml", "<NotATable/>");
    // This is well-formed XML, so the fault lies in the missing SceneGraph element and not in the
    // syntax.
    dir.write("_datadirs/objs/Lamp/lamp.obj.xml", "<Object><Scene/></Object>");
    // A belt-pack item without its object file would show as an empty slot.
    dir.write("_datadirs/locations/!BeltPack/BeltPack.xml", R"(<BeltPack><BeltPackItems>
  <Item location="Shore" id="rope" path="items/rope"/><Item location="Shore" id="net" path="items/net"/></BeltPackItems></BeltPack>)");
    // This item does have its object file, but one without a scene graph. The fault is expected
    // under BeltPack.xml, which names the item, and not under items/net.xml.
    dir.write("_datadirs/locations/!BeltPack/items/net.xml", "<Object><Scene/></Object>");
    const auto found = Check(dir);
    // Eleven messages are expected below for nine files, because the manifest and BeltPack.xml
    // have two each. The count makes the test fail when a file that is not listed is reported as
    // well.
    EXPECT_EQ(found.size(), 9u);
    // A multimap lets one file appear with several messages. Only a part of each message is
    // compared, so the wording around it may change.
    const std::multimap<std::string, std::string> expected = {
        { "properties/resources.xml", "group Game" },
        { "properties/resources.xml", "sound SOUND_GONE: no file sounds/gone.ogg" },
        { "locations/Settings.xml", "line 1" },
        { "images/broken.png", "PNG picture: its header does not read" },
        { "sounds/noise.ogg", "the file ends inside an Ogg page" },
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
        // This has to be an ASSERT, as the next line reads through the iterator, which must not be
        // the end of the map.
        ASSERT_NE(it, found.end()) << file;
        EXPECT_NE(it->second.find(words), std::string::npos) << file << ": " << it->second;
    }
}

// Aliases may point into interchangeable sets of weak records (standard and large cursors): they
// are checked with each set in place, and a set that lacks a target is named.
TEST(ContentCheck, AliasesIntoInterchangeableSetsAreCheckedWithEachSet)
{
    // The argument is the id of the cursor in the big set, the one thing that varies. With
    // CUR_HAND both sets offer the target of the alias CURSOR_HAND; with CUR_POINT only
    // Cursors-Std does. The two sets repeat the id IMG_HAND, which must not count as a fault.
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
    // The assertion also guards the next line, which takes the first entry and needs one to exist.
    ASSERT_EQ(found.size(), 1u);
    const std::string& messages = found.begin()->second;
    EXPECT_NE(messages.find("group Cursors (with Cursors-Big): Ref resource not found: CUR_HAND"), std::string::npos)
        << messages;
    // The set that has the target must not be named. The closing bracket ties the search to the
    // form "(with Cursors-Std)" used in the message above.
    EXPECT_EQ(messages.find("Cursors-Std)"), std::string::npos) << messages;
}

TEST(ContentCheck, AFolderWithoutPaksIsAFault)
{
    TempDir dir;
    // The folder is empty, without archives or loose files. Only the place of the fault is tested
    // here; its wording is compared in EachBrokenInputPrintsItsLines.
    const auto found = Check(dir);
    ASSERT_EQ(found.count("_datapaks"), 1u);
}

TEST(ContentCheck, AGoodGameHasNoFaults)
{
    TempDir dir;
    WriteCove(dir);
    // The tables of broken inputs start from this same game, so a fault here would turn up in each
    // of their cases as an extra line. When many of them fail together, look at this test first.
    EXPECT_EQ(Lines(dir), std::vector<std::string> {});
    // Loose files alone play as well.
    std::filesystem::remove(dir / "_datapaks/base.pak");
    EXPECT_EQ(Lines(dir), std::vector<std::string> {});
}

// The location's table lies only below "localized": the check finds its texts where the game's
// language mount puts them, and misses them only where the game would. Every other language's
// table is held against the one the levels are checked in.
TEST(ContentCheck, TextsAreLookedForThroughTheLanguageMount)
{
    const std::string english = R"(<Localize id="en"/>)";
    // `missing` holds keys that the level needs and the mounted tables lack, while
    // `otherLanguages` holds what comes from comparing tables. The same gap moves from one to the
    // other with the language: without CRAB_1 in English, a game set to German misses the text,
    // but a game set to French finds it in its own table and only the comparison tells of the gap.
    // Keys that French has beyond the English played are not reported, as the second case shows.
    const struct {
        std::string localize; // the properties' language section
        std::set<std::string> withoutInEnglish; // keys the English table lacks
        std::set<std::string> missing;
        std::vector<std::string> otherLanguages; // what is said of the tables of the languages not played
    } cases[] = {
        { english, {}, {}, {} },
        { english, { "TIP_SHELL", "SIGN_TEXT" }, { "TIP_SHELL", "SIGN_TEXT" }, {} },
        // A language without folders of its own takes the English ones.
        { R"(<Localize id="de"/>)", { "CRAB_1" }, { "CRAB_1" }, {} },
        { R"(<Localize id="fr"/>)", { "CRAB_1" }, {},
            { "localized/en/strings/Cove.str.xml: key CRAB_1 is missing (language en; "
              "localized/fr/strings/Cove.str.xml has it)" } },
        // Without a language nothing is mounted: the game shows no text of the table. The tables
        // are held against the first language listed.
        { "", {}, { "TIP_SHELL", "TIP_NET", "SIGN_TEXT", "FIND_SHELL", "CRAB_1", "CRAB_2" }, {} },
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteCove(dir);
        // With the base table gone, the texts can come only from a folder below "localized". Both
        // language tables are written in each case, and only the English one ever lacks keys.
        std::filesystem::remove(dir / "_datadirs/strings/Cove.str.xml");
        dir.write("_datadirs/localized/en/strings/Cove.str.xml", CoveStrings(c.withoutInEnglish));
        dir.write("_datadirs/localized/fr/strings/Cove.str.xml", CoveStrings());
        dir.write("_datadirs/properties/properties.xml",
            R"(<App.Properties><Props><Localized.en texts="en"/><Localized.fr texts="fr"/></Props>)"
                + c.localize + "</App.Properties>");
        // A set is enough, since it matters here which keys are missed and not which file or
        // object asked for them.
        std::set<std::string> missing;
        std::vector<std::string> otherLanguages;
        for (const std::string& line : Lines(dir)) {
            // Lines with this phrase are about a text that the level looks for; a line without it
            // goes whole into the other list, so an unexpected fault of another kind still fails
            // the case.
            const std::size_t at = line.find(" is not in strings/Cove.str.xml");
            if (at == std::string::npos) {
                otherLanguages.push_back(line);
                continue;
            }
            // The key is the word just before the phrase. In "tooltip TIP_SHELL is not in
            // strings/Cove.str.xml", `at` is the space after TIP_SHELL; the search backwards
            // starts one character earlier and stops at the space before the key, and adding 1
            // steps onto its T.
            const std::size_t key = line.rfind(' ', at - 1) + 1;
            missing.insert(line.substr(key, at - key));
        }
        EXPECT_EQ(missing, c.missing) << c.localize;
        EXPECT_EQ(otherLanguages, c.otherLanguages) << c.localize;
    }
}

// Archives are checked as the game mounts them, and every level of the game structure as the game
// builds it: each broken input of the table, put into the good game, prints its lines and no other.
TEST(ContentCheck, EachBrokenInputPrintsItsLines)
{
    // The member has to lie in the archive uncompressed, because the case with damaged data finds
    // its place by searching for the 3000 letters. The false passed here must go on giving that.
    const std::string zip
        = testing_support::MakePakBytes({ { "notes/more.txt", std::string(3000, 'm') } }, false);
    const std::string level = "locations/Cove/Beach/gameobjects.xml: ";
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> damage;
        // The whole output in the order of Lines, since the two vectors are compared as they
        // stand. A new case must list its lines sorted.
        std::vector<std::string> lines;
    };
    // Damages that use `zip` capture it by reference, which holds because the cases run inside
    // this same test.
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
                // Both sources have to go, as loose files alone make a game that passes. The
                // folder _datapaks itself stays, now empty.
                std::filesystem::remove(dir / "_datapaks/base.pak");
                std::filesystem::remove_all(dir / "_datadirs");
            },
            { "_datapaks: holds no \".pak\" archive, and \"_datadirs\" no loose files" } },
        { "an archive member whose data is damaged",
            [&](const TempDir& dir) {
                std::string damaged = zip;
                // One byte changes 100 places into the stored data, so the archive keeps its
                // structure and still opens, and only the member's checksum no longer fits. The
                // fault is therefore told of the member, whereas the cut archive is refused as a
                // whole.
                damaged[damaged.find(std::string(3000, 'm')) + 100] = 'X';
                dir.write("_datapaks/more.pak", damaged);
            },
            { "notes/more.txt: cannot be read" } },
        { "a location whose description is missing",
            [](const TempDir& dir) {
                // Cove stays in place and whole. The missing location stands under Extra, so the
                // case also shows that locations outside Normal are followed.
                dir.write("_datadirs/locations/GameStructure.xml",
                    "<GameStructure><Normal><Location path=\"Cove\"/></Normal><Extra><Location "
                    "path=\"Reef\"/></Extra>"
                    "</GameStructure>");
            },
            { "locations/GameStructure.xml: location Reef: its Location.xml does not load" } },
        { "a level without its file",
            [](const TempDir& dir) {
                // ISpy.xml stays behind and lists objects that no file defines any more, yet only
                // the missing level file is to be reported.
                std::filesystem::remove(dir / "_datadirs/locations/Cove/Beach/gameobjects.xml");
            },
            { "locations/Cove/Location.xml: level Beach: no locations/Cove/Beach/gameobjects.xml" } },
        { "a linked object file that is missing",
            [](const TempDir& dir) {
                // The level names objs/sign.obj, but the line expected gives the file looked for,
                // with .xml added and the level's folder in front.
                std::filesystem::remove(dir / "_datadirs/locations/Cove/Beach/objs/sign.obj.xml");
            },
            { level + "SGxObject Beach.Sign: no object file locations/Cove/Beach/objs/sign.obj.xml" } },
        { "a linked object file without a picture",
            [](const TempDir& dir) {
                // Three lines come from one file: one for each of the two crabs that link to it,
                // though they spell its path differently, and one for the object file itself.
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
                // The other layer's picture, images/gull.png, is still there. Foam has no second
                // copy below the data root, so both places named in the message come up empty.
                std::filesystem::remove(dir / "_datadirs/locations/Cove/Beach/foam.png");
            },
            { level + "layer Beach.Foam: no picture foam in locations/Cove/Beach/ or the data root" } },
        { "tooltips the location's table lacks",
            [](const TempDir& dir) {
                // The two keys cover both places of a tooltip, on a game object and on an Object
                // nested in one. TIP_NET comes first only because of the sorting.
                dir.write("_datadirs/strings/Cove.str.xml", CoveStrings({ "TIP_SHELL", "TIP_NET" }));
            },
            { level + "tooltip TIP_NET is not in strings/Cove.str.xml",
                level + "tooltip TIP_SHELL is not in strings/Cove.str.xml" } },
        { "a picture's text the location's table lacks",
            [](const TempDir& dir) {
                // The sign shows a second text, "Gone fishing", which is in no table either. It is
                // plain words and not a key, and must bring no line.
                dir.write("_datadirs/strings/Cove.str.xml", CoveStrings({ "SIGN_TEXT" }));
            },
            { level + "SGxObject Beach.Sign: text SIGN_TEXT is not in strings/Cove.str.xml" } },
        { "list texts the location's table lacks",
            [](const TempDir& dir) {
                // The group of one object is looked up by its bare name, FIND_SHELL, and the group
                // of two crabs by name and count, CRAB_2. CRAB_1 is still in the table and so is
                // not mentioned.
                dir.write("_datadirs/strings/Cove.str.xml", CoveStrings({ "FIND_SHELL", "CRAB_2" }));
            },
            { "locations/Cove/Beach/ISpy.xml: text CRAB_2 is not in strings/Cove.str.xml",
                "locations/Cove/Beach/ISpy.xml: text FIND_SHELL is not in strings/Cove.str.xml" } },
        // Names of what the game defines, misspelt: each does nothing when the game runs. The names
        // spelt right beside them (a command with its argument, a typed sequence's) are not said.
        { "a key binding to a command the game lacks",
            [](const TempDir& dir) {
                // Two of the four bindings are wrong, app.qiut and app.exit. A binding with an id
                // is named by it, and one without is called only "a key binding", which sorts
                // first. In "cm:location.start 2" the number is an argument and must not be taken
                // as part of the command's name.
                dir.write("_datadirs/properties/properties.xml", R"(<App.Properties><Bindings>
  <Bind key="ctrl Q" cmd="cm:app.qiut" id="quit"/><Bind seq="EXIT" cmd="cm:app.exit"/>
  <Bind key="F5" cmd="cm:location.start 2" id="start"/><Bind seq="DEV" cmd="cm:app.devmode"/>
</Bindings></App.Properties>)");
            },
            { R"(properties/properties.xml: a key binding: the game has no command "cm:app.exit")",
                R"(properties/properties.xml: key binding "quit": the game has no command "cm:app.qiut")" } },
        { "a cursor mode of a shape there is not",
            [](const TempDir& dir) {
                std::string text = TempDir::read(dir / "_datadirs/locations/Cove/Beach/gameobjects.xml");
                // The 7 characters replaced are the tag <Scene> itself, which the new text begins
                // with, so the modes become the first children of the scene. If WriteCove no
                // longer wrote that tag, find would return npos and replace would throw, so the
                // case cannot go on with an unchanged level. The shape "eight" is a real one and
                // brings no line.
                text.replace(text.find("<Scene>"), 7,
                    R"(<Scene><CursorMode name="Sway" shape="elipse"/><CursorMode shape="eight"/>)");
                dir.write("_datadirs/locations/Cove/Beach/gameobjects.xml", text);
            },
            { level + R"(cursor mode Sway: no shape "elipse" (the shapes are ellipse, eight and bezier))" } },
        { "actions on heads-up buttons there are not",
            [](const TempDir& dir) {
                // Being declared in this file is not enough to count as a button: hint and tally
                // have the same type, yet only hint and task_list are expected as buttons of the
                // display, so an action on tally is a fault.
                dir.write("_datadirs/guis/game_gui/game_gui.xml",
                    R"(<Buttons><Button id="hint" type="filling_button"/><Button id="task_list"/>)"
                    R"(<Button id="tally" type="filling_button"/></Buttons>)");
                std::string text = TempDir::read(dir / "_datadirs/locations/Cove/Beach/gameobjects.xml");
                // Three actions are added, on entering and on leaving the scene. The one on
                // task_list is spelt right and brings no line; the misspelt one and the one on
                // tally bring one each.
                text.replace(text.find("<Scene>"), 7,
                    R"(<Scene><Enter><SetHideGUIButton id="taks_list" hide="true"/></Enter>)"
                    R"(<Leave><SetHideGUIButton id="task_list"/><SetHideGUIButton id="tally"/></Leave>)");
                dir.write("_datadirs/locations/Cove/Beach/gameobjects.xml", text);
            },
            { level + R"(SetHideGUIButton: the heads-up display has no button "taks_list" (its buttons are hint and task_list))",
                level
                    + R"(SetHideGUIButton: the heads-up display has no button "tally" (its buttons are hint and task_list))" } },
        // A mask emitter whose picture is nowhere has no shape; masks named with or without their
        // extension, in either separator, are found.
        { "an emitter mask that is nowhere",
            [](const TempDir& dir) {
                const auto particles = [](const char* mask) {
                    return std::string(R"(<ParticleSystem><Params Rate="5" EmitterType="mask" EmitterMask=")") + mask
                        + R"("/></ParticleSystem>)";
                };
                dir.write("_datadirs/locations/Cove/Beach/spray.xml", particles("masks/wave"));
                // Both masks lead to images/gull.png of the good game, so these two files must
                // stay out of the output.
                dir.write("_datadirs/particles/mist.xml", particles("images/gull"));
                dir.write("_datadirs/particles/foam.xml", particles("images\\gull.png"));
            },
            { "locations/Cove/Beach/spray.xml: EmitterMask: no picture masks/wave (.jpg, .png or .ogv)" } },
        // A level chooses its cursor by index and an object by name, a built-in one in any case or
        // one of the group "Cursors"; a cursor chosen that is none shows the default one.
        { "cursors chosen that are none",
            [](const TempDir& dir) {
                dir.write("_datadirs/properties/resources.xml", R"(<ResourceManifest>
  <Resources id="Cursors"><Ref id="CURSOR_JUMP_RIGHT" path="CUR_JUMP"/></Resources>
  <Resources id="Cursors-Std"><SetDefaults weak="1"/>
    <Image id="IMG_JUMP" path="cursors\jump"/><Cursor id="CUR_JUMP" path="IMG_JUMP"/></Resources>
</ResourceManifest>)");
                dir.write("_datadirs/cursors/jump.png", Png());
                std::string text = TempDir::read(dir / "_datadirs/locations/Cove/Beach/gameobjects.xml");
                // The lengths 13, 11 and 12 are those of the texts searched for, so each edit
                // swaps exactly that text for itself with a cursor_id added. Two of the four
                // choices are wrong: index 14, one past the last, and CURSOR_JUMP_RIGTH with two
                // letters exchanged. CURSOR_JUMP_RIGHT is in the group "Cursors", and cursor_hand
                // is a built-in cursor written in small letters.
                text.replace(text.find("<GameObjects>"), 13, R"(<GameObjects cursor_id="14">)");
                text.replace(text.find(R"(name="Sign")"), 11, R"(name="Sign" cursor_id="CURSOR_JUMP_RIGTH")");
                text.replace(text.find(R"(name="Shell")"), 12, R"(name="Shell" cursor_id="CURSOR_JUMP_RIGHT")");
                text.replace(text.find(R"(name="Crab1")"), 12, R"(name="Crab1" cursor_id="cursor_hand")");
                dir.write("_datadirs/locations/Cove/Beach/gameobjects.xml", text);
            },
            { level + "cursor_id 14 names no cursor: the cursors are 0 to 13",
                level + R"(object Beach.Sign: cursor_id "CURSOR_JUMP_RIGTH" names no cursor: no built-in one, )"
                    + R"(and the group "Cursors" names CURSOR_JUMP_RIGHT)" } },
        { "an object's cursor without custom cursors",
            [](const TempDir& dir) {
                std::string text = TempDir::read(dir / "_datadirs/locations/Cove/Beach/gameobjects.xml");
                // No resource manifest is written here, so there is no group "Cursors" to choose
                // from and the message ends differently from that of the case before.
                text.replace(text.find(R"(name="Sign")"), 11, R"(name="Sign" cursor_id="CURSOR_JUMP")");
                dir.write("_datadirs/locations/Cove/Beach/gameobjects.xml", text);
            },
            { level + R"(object Beach.Sign: cursor_id "CURSOR_JUMP" names no cursor: no built-in one, )"
                + R"(and the data has no group "Cursors")" } },
        // A description with an element it does not know is refused whole; it is named as its file is.
        { "a window description that does not read",
            [](const TempDir& dir) {
                dir.write("_datadirs/properties/resources.xml",
                    R"(<ResourceManifest><Resources id="Init"><Gui.Widget id="GUI_LIST" path="Guis\Dev\Location_List"/>)"
                    "</Resources></ResourceManifest>");
                // The file exists, in small letters, so the fault comes from the element Mystery
                // and not from the spelling Guis\Dev\Location_List in the manifest. The line
                // expected gives the path in small letters with forward slashes.
                dir.write("_datadirs/guis/dev/location_list.xml", "<Widget><Mystery/></Widget>");
            },
            { R"(properties/resources.xml: group Init: the gui resource "guis/dev/location_list.xml" could not be loaded)" } },
    };
    // Each case gets a new folder and a new game, so no damage carries over into the next.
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
    // The program has three endings: 0 for the help text or a folder without faults, 1 for a
    // folder with faults, and 2 for a call without a folder. In the last case the usage text goes
    // to the error stream, while --help prints it as normal output.
    const ProgramRun help = RunProgram(KORVANE_CHECK, { "--help" });
    EXPECT_EQ(help.exitCode, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix: 0 means that the output begins with the words, npos that it does not.
    EXPECT_EQ(help.out.rfind("usage: korvane-check DATA_FOLDER\n", 0), 0u) << help.out;

    const ProgramRun wrong = RunProgram(KORVANE_CHECK, {});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.err.rfind("usage: korvane-check", 0), 0u) << wrong.err;

    TempDir good;
    // A single note in an archive is enough to pass: with no game structure in the data there are
    // no levels whose files could be missing.
    testing_support::WritePak(good / "_datapaks/base.pak", { { "notes/readme.txt", "notes" } });
    const ProgramRun clean = RunProgram(KORVANE_CHECK, { good.path().string() });
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.out, "");

    // A folder whose only archive is broken does not pass.
    TempDir broken;
    // The fixed part of a zip entry's header is 30 bytes, so the archive breaks off before the
    // name of its only member and lacks the directory at its end.
    broken.write("_datapaks/base.pak",
        testing_support::MakePakBytes({ { "notes/readme.txt", "notes" } }).substr(0, 30));
    const ProgramRun faults = RunProgram(KORVANE_CHECK, { broken.path().string() });
    EXPECT_EQ(faults.exitCode, 1);
    // A folder with faults ends its output with a total, while one without prints nothing at all.
    // The word stays "faults" for a count of 1, and the folder appears as it was given on the
    // command line.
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
        // The faults are gathered into one text and compared with the empty one, so a failure
        // shows the whole list at once, with the form of the data beside it.
        std::string faults;
        for (const content::ContentError& error : content::CheckDataFolder(data.Path()))
            faults += content::Line(error) + "\n";
        EXPECT_EQ(faults, "") << (form == tidewater::DataFolder::Form::Archive ? "packed" : "loose");
    }
}

// Saltmarsh's photo record, bonus chapter, video menu and tables under the language folder.
TEST(ContentCheck, TheSaltmarshGameHasNoFaults)
{
    // Saltmarsh takes its form from the enumeration of the Tidewater game, so a change to that
    // type concerns both tests.
    for (const auto form :
        { tidewater::DataFolder::Form::LooseFiles, tidewater::DataFolder::Form::Archive }) {
        const saltmarsh::DataFolder data(form);
        std::string faults;
        for (const content::ContentError& error : content::CheckDataFolder(data.Path()))
            faults += content::Line(error) + "\n";
        EXPECT_EQ(faults, "") << (form == tidewater::DataFolder::Form::Archive ? "packed" : "loose");
    }
}

// Damaged and missing media, each as the game meets it: the file named, with the cause.
TEST(ContentCheck, DamagedMediaAreNamedWithTheirCause)
{
    TempDir good;
    WriteCoveWithMedia(good);
    // Stops the test when the game with media has faults of its own, because the cases below
    // expect no line beyond those of their one damage.
    ASSERT_EQ(Lines(good), std::vector<std::string> {});

    // Makes a damage that reads a file of the good game, passes its bytes through `damage` and
    // writes the result over it. The inner function copies both arguments, since they are gone by
    // the time a case runs. A misspelt path is not noticed here: it reads as empty and is then
    // written as a new file.
    const auto replace = [](const char* file, std::function<std::string(const std::string&)> damage) {
        return [=](const TempDir& dir) {
            const std::filesystem::path path = dir / ("_datadirs/" + std::string(file));
            dir.write("_datadirs/" + std::string(file), damage(TempDir::read(path)));
        };
    };
    // Removing a file that does not exist is no error, so a misspelt name shows only in the
    // comparison of the lines, where the expected one is absent.
    const auto remove = [](const char* file) {
        return [=](const TempDir& dir) { std::filesystem::remove(dir / ("_datadirs/" + std::string(file))); };
    };
    // This and the next function ignore the bytes they are given; they take them only to fit the
    // signature that `replace` calls.
    const auto random = [](const std::string&) { return RandomBytes(3000); };
    const auto empty = [](const std::string&) { return std::string(); };
    // What is said of each: the check's own words, or the loader's after them where it says why.
    const std::string undecodable = ": no Ogg Vorbis or WAVE that decodes";
    const std::string cut = ": the file ends inside an Ogg page";
    // Begins with a space because the cases put the name of the format in front: "PNG" and this
    // text give "PNG picture: its header does not read".
    const std::string noHeader = " picture: its header does not read";
    const std::string noPixels = " picture: its pixels do not decode";
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> damage;
        // Each line of the check's output begins with one of these, in order.
        std::vector<std::string> lines;
    };
    // Expectations that end in "line " leave the line number open. The halved string table shows
    // what a partial read keeps: it is 259 bytes long, TIP_SHELL and TIP_NET end at byte 91, and
    // the cut at 129 falls just before the end of the SIGN_TEXT entry. So the two tooltips are
    // still found, and SIGN_TEXT, FIND_SHELL, CRAB_1 and CRAB_2 are reported missing, with one
    // more line for the table itself.
    const Case cases[] = {
        { "a JPEG of random bytes", replace("images/sky.jpg", random),
            { "images/sky.jpg: JPEG" + noHeader } },
        { "a JPEG cut in half", replace("images/sky.jpg", Half),
            { "images/sky.jpg: JPEG picture: it decodes only in part" } },
        // Its only warning, of the header's revision, changes no pixel.
        { "a JPEG of JFIF revision 2.01",
            replace("images/sky.jpg",
                [](const std::string& jpeg) { return testing_support::WithJfifRevision(jpeg, 2, 1); }),
            {} },
        { "a PNG cut to 200 bytes",
            replace("images/gull.png", [](const std::string& png) { return png.substr(0, 200); }),
            { "images/gull.png: PNG" + noPixels } },
        { "a PNG of random bytes", replace("images/gull.png", random),
            { "images/gull.png: PNG" + noHeader } },
        { "a PNG of width 0",
            replace("images/gull.png", [](const std::string& png) { return WithWidth(png, 0); }),
            { "images/gull.png: PNG" + noHeader } },
        // The loader's own words, where it says why.
        { "a PNG too wide",
            replace("images/gull.png", [](const std::string& png) { return WithWidth(png, 20000); }),
            { "images/gull.png: PNG" + noHeader + ": a picture of 20000 x 96 pixels is refused" } },
        { "an object file cut in half", replace("locations/Cove/Beach/objs/shell.obj.xml", Half),
            { "locations/Cove/Beach/objs/shell.obj.xml: line " } },
        { "a find list of random bytes", replace("locations/Cove/Beach/ISpy.xml", random),
            { "locations/Cove/Beach/ISpy.xml: find list: it does not read: line " } },
        { "a string table cut in half", replace("strings/Cove.str.xml", Half),
            { "locations/Cove/Beach/ISpy.xml: text CRAB_1 is not in strings/Cove.str.xml",
                "locations/Cove/Beach/ISpy.xml: text CRAB_2 is not in strings/Cove.str.xml",
                "locations/Cove/Beach/ISpy.xml: text FIND_SHELL is not in strings/Cove.str.xml",
                "locations/Cove/Beach/gameobjects.xml: SGxObject Beach.Sign: text SIGN_TEXT is not in "
                "strings/Cove.str.xml",
                "strings/Cove.str.xml: is no string table: line 1: Unexpected End of File" } },
        { "a sound of random bytes", replace("sounds/wave.ogg", random),
            { "sounds/wave.ogg: sound" + undecodable } },
        { "an empty sound", replace("sounds/wave.ogg", empty),
            { "sounds/wave.ogg: sound: the file is empty" } },
        { "a sound cut in half", replace("sounds/wave.ogg", Half), { "sounds/wave.ogg: sound" + cut } },
        { "a WAVE sound cut in half", replace("sounds/bell.wav", Half),
            { "sounds/bell.wav: sound" + undecodable } },
        { "music cut in half", replace("music/theme.ogg", Half), { "music/theme.ogg: music" + cut } },
        { "empty music", replace("music/theme.ogg", empty), { "music/theme.ogg: music: the file is empty" } },
        { "a video of random bytes", replace("video/sea.ogv", random),
            { "video/sea.ogv: video: no Ogg Theora track" } },
        { "a font picture cut short",
            replace("fonts/small.png", [](const std::string& png) { return png.substr(0, 300); }),
            { "fonts/small.png: PNG" + noPixels } },
        { "a particle file's missing picture", remove("locations/Cove/Beach/drop.png"),
            { "locations/Cove/Beach/spray.xml: image DROP: no picture locations/Cove/Beach/drop (.jpg, .png "
              "or "
              ".ogv)" } },
        { "the penalty scene's missing picture", remove("objs/Penalty/plate.png"),
            { "objs/Penalty/penalty.obj.xml: image PLATE: no picture objs/Penalty/plate (.jpg, .png or "
              ".ogv)" } },
        { "a key that the second language's table lacks",
            [](const TempDir& dir) {
                // The game is played in English from the base table, which has the key, so no
                // level misses a text. Only the comparison of the French table with the base one
                // brings a line.
                dir.write("_datadirs/localized/fr/strings/Cove.str.xml", CoveStrings({ "CRAB_1" }));
            },
            { "localized/fr/strings/Cove.str.xml: key CRAB_1 is missing (language fr; strings/Cove.str.xml "
              "has it)" } },
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteCoveWithMedia(dir);
        c.damage(dir);
        const std::vector<std::string> lines = Lines(dir);
        // The whole output goes into the failure message, since a difference at one index is hard
        // to understand without the lines around it.
        std::string shown;
        for (const std::string& line : lines)
            shown += line + "\n";
        // The loop below uses one index for both vectors, so unequal sizes must not reach it. The
        // ASSERT ends the whole test, and the cases after a failing one are then not run.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name << ":\n" << shown;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << c.name << ":\n" << shown;
    }
}

#include "e2e/TidewaterData.h"
#include "support/PakBuilder.h"
#include "support/TempDir.h"
#include "tools/check/ContentCheck.h"
#include "tools/content/FontRenderer.h"
#include "tools/content/PictureRecipe.h"
#include "tools/content/VorbisEncoder.h"

#include <gtest/gtest.h>

#include <map>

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
            { "objs/Logo/logo.obj.xml", "<Object><SceneGraph><Resources/><Group><Primitive rect=\"0 0 8 8\"/></Group></SceneGraph></Object>" },
            { "objs/Plate/plate.obj.xml", "<SceneGraph><Resources/><Primitive rect=\"0 0 8 8\"/></SceneGraph>" },
            { "locations/!BeltPack/BeltPack.xml", R"(<BeltPack><BeltPackItems>
  <Item location="Shore" id="key" path="items/key"/></BeltPackItems></BeltPack>)" },
            { "locations/!BeltPack/items/key.xml", "<Object><SceneGraph><Resources/><Group><Primitive rect=\"0 0 8 8\"/></Group></SceneGraph></Object>" },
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
        { "properties\\resources.xml", "group Game" },
        { "properties\\resources.xml", "sound SOUND_GONE: no file sounds\\gone.ogg" },
        { "locations\\Settings.xml", "line 1" },
        { "images\\broken.png", "cannot be decoded" },
        { "sounds\\noise.ogg", "decodes" },
        { "fonts\\bad.txt", "Undefined Layer" },
        { "scripts\\level.nut", "line 1" },
        { "strings\\common.str.xml", "no string table" },
        { "objs\\Lamp\\lamp.obj.xml", "SceneGraph" },
        { "locations\\!BeltPack\\BeltPack.xml", "item rope: no object file locations\\!BeltPack\\items\\rope.xml" },
        { "locations\\!BeltPack\\BeltPack.xml", "item net: object file: no \"SceneGraph\"" },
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

// The game written by hand for the end-to-end tests reads without a fault as loose files and
// packed, also in the files that its play-through does not reach.
TEST(ContentCheck, TheTidewaterGameHasNoFaults)
{
    for (const auto form : { tidewater::DataFolder::Form::LooseFiles, tidewater::DataFolder::Form::Archive }) {
        const tidewater::DataFolder data(form);
        std::string faults;
        for (const content::ContentError& error : content::CheckDataFolder(data.Path()))
            faults += error.file + ": " + error.message + "\n";
        EXPECT_EQ(faults, "") << (form == tidewater::DataFolder::Form::Archive ? "packed" : "loose");
    }
}

// Tidewater, a second game: one location written by hand from the engine's file formats alone, with
// none of the demo's files (tests/e2e/tidewater; its pictures and sound are drawn by
// TidewaterData). It is played through the real window under Xvfb as a player plays it, once
// from loose files and once from an archive: a new player, Play, the quay, the hidden-object cabin
// and back by its panel, the key put to the chest, "Location completed", the menu, quit. Every
// screen is recognised by its colours and every place to click comes from the game's own files.
// The test runs itself a second time on an X server of its own; that run is the probe.

#include "e2e/HandWrittenGame.h"
#include "e2e/TidewaterData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace hand_written;

const GameFiles& Files()
{
    static const GameFiles files({ tidewater::Fixture() });
    return files;
}

std::string LevelFile(const std::string& level)
{
    return "locations/Harbour/" + level + "/gameobjects.xml";
}

Point Thing(const std::string& level, const std::string& name)
{
    return Files().Thing(LevelFile(level), name);
}

// The names of the things that the cabin's list asks for.
std::vector<std::string> ThingsToFind()
{
    const TiXmlDocument document = Files().Load("locations/Harbour/Cabin/ISpy.xml");
    std::vector<std::string> names;
    FindElement(document.RootElement(), [&](const TiXmlElement& e) {
        if (std::string(e.Value()) == "Object")
            names.push_back(e.Attribute("name"));
        return false;
    });
    return names;
}

// The object file that a thing's scene-graph link names, beside its level file.
std::string LinkedFile(const std::string& level, const std::string& name)
{
    const TiXmlDocument document = Files().Load(LevelFile(level));
    const TiXmlElement* object = GameFiles::GameObject(document, name);
    const TiXmlElement* link = object ? First(object, "SGxObject") : nullptr;
    const char* path = link ? link->Attribute("path") : nullptr;
    EXPECT_TRUE(path) << level << "." << name << " has no picture of its own";
    return "locations/Harbour/" + level + "/" + (path ? path : "") + ".xml";
}

// The part of the screen that a name plate of the quay covers, a little inside its plank.
Box Plate(const std::string& name)
{
    const std::vector<int> rect = Files().OfPrimitive(LinkedFile("Quay", name), "rect");
    EXPECT_EQ(rect.size(), 4u) << name;
    if (rect.size() != 4)
        return {};
    const Point at = Files().Placed(LevelFile("Quay"), name);
    return { at.x + rect[0] - rect[2] / 2 + 2, at.y + rect[1] - rect[3] / 2 + 2, rect[2] - 4, rect[3] - 4 };
}

const char* const kPlayer = "ANNA";

// The harbour office's sign takes its words from the harbour's string table by its key: it shows
// the same pixels as the boat's name, which is written out in its object file.
void TheSignIsLocalised(WatchedRun& game)
{
    const Picture screen = game.Screen();
    const Picture sign = Part(screen, Plate("Sign"));
    const Picture boat = Part(screen, Plate("Boat"));
    ASSERT_FALSE(sign.pixels.empty());
    int lettering = 0;
    for (std::uint32_t pixel : boat.pixels)
        lettering += Near(pixel, 0xFFFFFFFFu) ? 1 : 0;
    EXPECT_GT(lettering, 100) << "the boat's name is not written";
    EXPECT_EQ(testing_support::DifferenceBetween(sign, boat, kTolerance), 0.0)
        << "the sign does not read as the boat's name";
}

// Clicks a thing until its place changes, then lets the screen settle.
::testing::AssertionResult Take(WatchedRun& game, const std::string& level, const std::string& name)
{
    const Point at = Thing(level, name);
    const std::uint32_t before = game.Screen().At(at.x, at.y);
    game.Click(at);
    game.Park();
    if (auto changed = game.Await(
            level + "." + name + " taken",
            [&](const Picture& screen) { return !Near(screen.At(at.x, at.y), before); },
            [&] {
                game.Click(at);
                game.Park();
            });
        !changed)
        return changed;
    return game.Settle(level + " after " + name);
}

// Through the door into the cabin, every thing of its list, and out by its panel.
void SearchTheCabin(WatchedRun& game)
{
    const Point door = Thing("Quay", "Door");
    game.Click(door);
    game.Park();
    const Point bar { 1000, 740 };
    ASSERT_TRUE(game.Await(
        "the cabin with its panel",
        [&](const Picture& screen) {
            return Near(screen.At(tidewater::kSkyX, tidewater::kSkyY), tidewater::kCabinWallColour)
                && Near(screen.At(bar.x, bar.y), tidewater::kBarColour);
        },
        [&] {
            game.Click(door);
            game.Park();
        }));
    ASSERT_TRUE(game.Settle("the cabin"));
    for (const std::string& name : ThingsToFind())
        ASSERT_TRUE(Take(game, "Cabin", name));
    // The panel leads back to the quay.
    game.Click(bar);
    game.Park();
    ASSERT_TRUE(game.AwaitColour(
        "the quay again", { tidewater::kSkyX, tidewater::kSkyY }, tidewater::kQuaySkyColour, [&] {
            game.Click(bar);
            game.Park();
        }));
    ASSERT_TRUE(game.Settle("the quay"));
}

// The key taken up and put to the chest, which ends the location; a click on "Location completed"
// leads back to the menu.
void OpenTheChest(WatchedRun& game)
{
    ASSERT_TRUE(Take(game, "Quay", "Key"));
    ASSERT_NO_FATAL_FAILURE(EndTheLocation(game, Thing("Quay", "Chest"), "the main menu after the harbour",
        { 900, 300 }, tidewater::kMenuColour));
}

void PlayThrough(tidewater::DataFolder::Form form)
{
    const tidewater::DataFolder data(form);
    const testing_support::TempDir user;
    WatchedRun game(data.Path(), user.path());
    ASSERT_TRUE(game.Started());
    ASSERT_NO_FATAL_FAILURE(CreateThePlayer(game, Files(), kPlayer, tidewater::kMenuColour));
    ASSERT_NO_FATAL_FAILURE(StartTheStory(
        game, Files(), "the quay", { tidewater::kSkyX, tidewater::kSkyY }, tidewater::kQuaySkyColour));
    ASSERT_NO_FATAL_FAILURE(TheSignIsLocalised(game));
    ASSERT_NO_FATAL_FAILURE(SearchTheCabin(game));
    ASSERT_NO_FATAL_FAILURE(OpenTheChest(game));
    ASSERT_NO_FATAL_FAILURE(QuitFromTheMenu(game, Files()));

    const std::filesystem::path folder = game.PlayerFolder();
    EXPECT_EQ(testing_support::TempDir::read(folder / "error_list.txt"), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Profiles.xml"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "0" / "Profile.xml"));
    // The harbour is the first and only step of the story: done, the player stands past it.
    EXPECT_EQ(StepOfTheStory(folder), 1) << testing_support::TempDir::read(folder / "0" / "Profile.xml");
}

} // namespace

TEST(TidewaterPlayThrough, FromLooseFiles)
{
    RunUnderXvfb([] { PlayThrough(tidewater::DataFolder::Form::LooseFiles); });
}

TEST(TidewaterPlayThrough, FromAnArchive)
{
    RunUnderXvfb([] { PlayThrough(tidewater::DataFolder::Form::Archive); });
}

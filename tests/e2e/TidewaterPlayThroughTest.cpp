// Tidewater, a second game: one location written by hand from the engine's file formats alone, with
// none of the demo's files (tests/e2e/tidewater; its pictures and sound are drawn by
// TidewaterData). It is played through the real window under Xvfb as a player plays it, once
// from loose files and once from an archive: a new player, Play, the quay, the hidden-object cabin
// and back by its panel, the key put to the chest, "Location completed", the menu, quit. Every
// screen is recognised by its colours and every place to click comes from the game's own files.
// The test runs itself a second time under xvfb-run; that run is the probe.

#include "compat/XvfbProbe.h"
#include "e2e/TidewaterData.h"
#include "game/GameWindow.h"
#include "support/GoldenImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace compat_test;
using testing_support::Picture;
using Clock = std::chrono::steady_clock;

// Every wait follows what the game shows; this only bounds a hang. The sanitizers' build on a
// loaded machine takes more than a minute to reach the title.
constexpr auto kHang = std::chrono::seconds(300);

// How long a click may go unanswered before it is made again, as a player would: a loaded machine
// may draw a frame a second or less, and a level takes no clicks while it changes.
constexpr auto kNotice = std::chrono::seconds(10);

// Solid fills of the software device come out exact; a little room for blending at edges.
constexpr int kTolerance = 8;

using game_testing::Point;

// A rectangle given by its corner and size.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

TiXmlDocument Load(const std::string& file)
{
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile((tidewater::Fixture() / file).string().c_str())) << file;
    return document;
}

// Every element below root, depth first, until visit answers true.
const TiXmlElement* FindElement(
    const TiXmlElement* root, const std::function<bool(const TiXmlElement&)>& visit)
{
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        if (visit(*e))
            return e;
        if (const TiXmlElement* found = FindElement(e, visit))
            return found;
    }
    return nullptr;
}

// The first element of that name below root.
const TiXmlElement* First(const TiXmlElement* root, const std::string& name)
{
    return FindElement(root, [&](const TiXmlElement& e) { return name == e.Value(); });
}

std::vector<int> Numbers(const char* text)
{
    std::vector<int> numbers;
    for (const char* at = text ? text : ""; *at;) {
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        if (end == at) {
            ++at;
            continue;
        }
        numbers.push_back(static_cast<int>(value));
        at = end;
    }
    return numbers;
}

// The centre that a window description gives a button of that id in its "rect".
Point Button(const std::string& file, const std::string& id)
{
    const TiXmlDocument document = Load(file);
    const TiXmlElement* button = FindElement(document.RootElement(),
        [&](const TiXmlElement& e) { return e.Attribute("id") && id == e.Attribute("id"); });
    const std::vector<int> rect = Numbers(button ? button->Attribute("rect") : nullptr);
    EXPECT_EQ(rect.size(), 4u) << id << " in " << file;
    return rect.size() == 4 ? Point { rect[0], rect[1] } : Point {};
}

// The middle of the name field of the new-player window (its "rect" is the field's box).
Point NameField()
{
    const TiXmlDocument document = Load("guis/profile/new_profile.xml");
    const TiXmlElement* edit = First(document.RootElement(), "Edit");
    const std::vector<int> rect = Numbers(edit ? edit->Attribute("rect") : nullptr);
    EXPECT_EQ(rect.size(), 4u);
    return rect.size() == 4 ? Point { rect[0] + rect[2] / 2, rect[1] + rect[3] / 2 } : Point {};
}

// The numbers of an attribute of the first primitive of an object file: the panel of a window's
// background, the plank of a name plate.
std::vector<int> OfPrimitive(const std::string& objectFile, const char* attribute)
{
    const TiXmlDocument document = Load(objectFile);
    const TiXmlElement* primitive = First(document.RootElement(), "Primitive");
    return Numbers(primitive ? primitive->Attribute(attribute) : nullptr);
}

// The colour of a window's panel.
std::uint32_t PanelColour(const std::string& objectFile)
{
    const std::vector<int> rgba = OfPrimitive(objectFile, "color");
    EXPECT_EQ(rgba.size(), 4u) << objectFile;
    return rgba.size() == 4 ? 0xFF000000u | rgba[0] << 16 | rgba[1] << 8 | rgba[2] : 0;
}

// A point inside a window's panel, clear of its title and buttons: near its upper left corner.
Point InsidePanel(const std::string& objectFile)
{
    const std::vector<int> rect = OfPrimitive(objectFile, "rect");
    EXPECT_EQ(rect.size(), 4u) << objectFile;
    return rect.size() == 4 ? Point { rect[0] - rect[2] / 2 + 12, rect[1] - rect[3] / 2 + 12 } : Point {};
}

// The GameObject element of that name in a level of the harbour.
const TiXmlElement* GameObject(const TiXmlDocument& level, const std::string& name)
{
    return FindElement(level.RootElement(), [&](const TiXmlElement& e) {
        return std::string(e.Value()) == "GameObject" && e.Attribute("name") && name == e.Attribute("name");
    });
}

TiXmlDocument Level(const std::string& level)
{
    return Load("locations/Harbour/" + level + "/gameobjects.xml");
}

// The numbers of an attribute of the first element of that name in a thing's description.
std::vector<int> OfThing(
    const std::string& level, const std::string& name, const char* element, const char* attribute)
{
    const TiXmlDocument document = Level(level);
    const TiXmlElement* object = GameObject(document, name);
    const TiXmlElement* found = object ? First(object, element) : nullptr;
    return Numbers(found ? found->Attribute(attribute) : nullptr);
}

// Where a thing of a level takes clicks: the centre of its collision rectangle.
Point Thing(const std::string& level, const std::string& name)
{
    const std::vector<int> centre = OfThing(level, name, "CollisionRect", "center");
    EXPECT_EQ(centre.size(), 2u) << level << "." << name << " has no collision rectangle";
    return centre.size() == 2 ? Point { centre[0], centre[1] } : Point {};
}

// Where a thing's picture is placed: the position of its scene-graph link.
Point Placed(const std::string& level, const std::string& name)
{
    const std::vector<int> pos = OfThing(level, name, "SGxObject", "pos");
    EXPECT_EQ(pos.size(), 3u) << level << "." << name;
    return pos.size() == 3 ? Point { pos[0], pos[1] } : Point {};
}

// The names of the things that the cabin's list asks for.
std::vector<std::string> ThingsToFind()
{
    const TiXmlDocument document = Load("locations/Harbour/Cabin/ISpy.xml");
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
    const TiXmlDocument document = Level(level);
    const TiXmlElement* object = GameObject(document, name);
    const TiXmlElement* link = object ? First(object, "SGxObject") : nullptr;
    const char* path = link ? link->Attribute("path") : nullptr;
    EXPECT_TRUE(path) << level << "." << name << " has no picture of its own";
    return "locations/Harbour/" + level + "/" + (path ? path : "") + ".xml";
}

// The part of the screen that a name plate of the quay covers, a little inside its plank.
Box Plate(const std::string& name)
{
    const std::vector<int> rect = OfPrimitive(LinkedFile("Quay", name), "rect");
    EXPECT_EQ(rect.size(), 4u) << name;
    if (rect.size() != 4)
        return {};
    const Point at = Placed("Quay", name);
    return { at.x + rect[0] - rect[2] / 2 + 2, at.y + rect[1] - rect[3] / 2 + 2, rect[2] - 4, rect[3] - 4 };
}

bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference
            = static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu);
        if (difference > kTolerance || difference < -kTolerance)
            return false;
    }
    return true;
}

Picture Part(const Picture& screen, const Box& box)
{
    Picture part;
    if (screen.width < box.x + box.w || screen.height < box.y + box.h)
        return part;
    part.width = box.w;
    part.height = box.h;
    for (int y = 0; y < box.h; ++y) {
        for (int x = 0; x < box.w; ++x)
            part.pixels.push_back(screen.At(box.x + x, box.y + y) | 0xFF000000u);
    }
    return part;
}

std::string Text(const std::filesystem::path& file)
{
    return testing_support::TempDir::read(file);
}

// One run of the game, watched through its screen.
class Tidewater : public game_testing::GameRun {
public:
    using GameRun::GameRun;

    // Waits until the screen shows what the test looks for, calling poke every kNotice while it
    // does not (a click made again).
    ::testing::AssertionResult Await(const std::string& what,
        const std::function<bool(const Picture&)>& shows, const std::function<void()>& poke = {})
    {
        const auto end = Clock::now() + kHang;
        auto nextPoke = Clock::now() + kNotice;
        while (Clock::now() < end) {
            const Picture screen = Screen();
            if (!screen.pixels.empty() && shows(screen))
                return ::testing::AssertionSuccess();
            if (poke && Clock::now() >= nextPoke) {
                std::fprintf(stderr, "%s: not yet, once more\n", what.c_str());
                poke();
                nextPoke = Clock::now() + kNotice;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return ::testing::AssertionFailure() << what << " never showed\n" << Report();
    }

    // Waits until the colour at that point is near the given one.
    ::testing::AssertionResult AwaitColour(
        const std::string& what, Point at, std::uint32_t colour, const std::function<void()>& poke = {})
    {
        return Await(
            what, [&](const Picture& screen) { return Near(screen.At(at.x, at.y), colour); }, poke);
    }

    // Waits until the screen has stood still over two looks a second apart: a loaded machine may
    // draw less than once a second.
    ::testing::AssertionResult Settle(const std::string& what)
    {
        Picture before = Screen();
        int still = 0;
        return Await(what + " standing still", [&](const Picture& now) {
            still = testing_support::DifferenceBetween(before, now, kTolerance) == 0.0 ? still + 1 : 0;
            before = now;
            if (still < 2)
                std::this_thread::sleep_for(std::chrono::seconds(1));
            return still >= 2;
        });
    }
};

const char* const kPlayer = "ANNA";

// From the first frame through the splash picture, the maker's plate and the opening scene to the
// new-player window that a game without players opens by itself; a name is given there.
void CreateThePlayer(Tidewater& game)
{
    const std::string window = "guis/profile/new_profile_back.obj.xml";
    // The splash picture ends at a click, the opening scene at a click once it may be skipped.
    ASSERT_TRUE(game.AwaitColour("the new-player window", InsidePanel(window), PanelColour(window), [&] {
        game.Click({ 512, 384 });
    }));
    game.Click(NameField());
    game.Type(kPlayer);
    game.Click(Button("guis/profile/new_profile.xml", "ok"));
    game.Park();
    // The player's windows close: the menu shows where they stood.
    ASSERT_TRUE(game.AwaitColour("the main menu", InsidePanel(window), tidewater::kMenuColour));
}

// Clicks a button of the main menu until the window that it opens shows (the menu takes clicks once
// it has faded in); the window is known by its background object.
::testing::AssertionResult Open(Tidewater& game, const std::string& button, const std::string& window)
{
    const Point at = Button("mainmenu/mainmenu.xml", button);
    game.Click(at);
    return game.AwaitColour(window, InsidePanel(window), PanelColour(window), [&] { game.Click(at); });
}

// Play, a difficulty, and the harbour's opening scene until the quay shows.
void StartTheStory(Tidewater& game)
{
    ASSERT_TRUE(Open(game, "Play", "guis/chose_difficult/chose_difficult_back.obj.xml"));
    const std::string file = "guis/chose_difficult/chose_difficult.xml";
    game.Click(Button(file, "advanced"));
    const Point ok = Button(file, "choose_difficulty_ok");
    game.Click(ok);
    game.Park();
    // The quay's water lies where the window's OK stood, should the click need making again.
    ASSERT_TRUE(
        game.AwaitColour("the quay", { tidewater::kSkyX, tidewater::kSkyY }, tidewater::kQuaySkyColour, [&] {
            game.Click(ok);
            game.Park();
        }));
    ASSERT_TRUE(game.Settle("the quay"));
}

// The harbour office's sign takes its words from the harbour's string table by its key: it shows
// the same pixels as the boat's name, which is written out in its object file.
void TheSignIsLocalised(Tidewater& game)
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
::testing::AssertionResult Take(Tidewater& game, const std::string& level, const std::string& name)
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
void SearchTheCabin(Tidewater& game)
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
void OpenTheChest(Tidewater& game)
{
    ASSERT_TRUE(Take(game, "Quay", "Key"));
    const Point chest = Thing("Quay", "Chest");
    game.Click(chest);
    game.Park();
    const auto veiled = [](const Picture& screen) {
        const std::uint32_t sky = screen.At(tidewater::kSkyX, tidewater::kSkyY);
        return ((sky >> 16) & 0xFFu) < 40 && ((sky >> 8) & 0xFFu) < 40 && (sky & 0xFFu) < 40;
    };
    ASSERT_TRUE(game.Await("\"Location completed\"", veiled, [&] {
        game.Click(chest);
        game.Park();
    }));
    // The overlay takes the click once its veil is complete.
    ASSERT_TRUE(game.Settle("\"Location completed\""));
    const Point middle { 512, 600 };
    game.Click(middle);
    ASSERT_TRUE(game.AwaitColour("the main menu after the harbour", { 900, 300 }, tidewater::kMenuColour,
        [&] { game.Click(middle); }));
}

void QuitFromTheMenu(Tidewater& game)
{
    ASSERT_TRUE(Open(game, "Exit", "guis/dialog_windows/quit_game_back.obj.xml"));
    game.Click(Button("guis/dialog_windows/quit_game.xml", "quit_game_ok"));
    EXPECT_EQ(game.Wait(), 1) << game.Report();
}

// The step of the normal game that the player's saved profile stands at.
int StepOfTheStory(const std::filesystem::path& playerFolder)
{
    TiXmlDocument profile;
    profile.Parse(Text(playerFolder / "0" / "Profile.xml").c_str());
    const TiXmlElement* step
        = profile.RootElement() ? profile.RootElement()->FirstChildElement("StandartScene") : nullptr;
    return step && step->GetText() ? std::atoi(step->GetText()) : -1;
}

void PlayThrough(tidewater::DataFolder::Form form)
{
    const tidewater::DataFolder data(form);
    const testing_support::TempDir user;
    Tidewater game(data.Path(), user.path());
    ASSERT_TRUE(game.Started());
    ASSERT_NO_FATAL_FAILURE(CreateThePlayer(game));
    ASSERT_NO_FATAL_FAILURE(StartTheStory(game));
    ASSERT_NO_FATAL_FAILURE(TheSignIsLocalised(game));
    ASSERT_NO_FATAL_FAILURE(SearchTheCabin(game));
    ASSERT_NO_FATAL_FAILURE(OpenTheChest(game));
    ASSERT_NO_FATAL_FAILURE(QuitFromTheMenu(game));

    const std::filesystem::path folder = game.PlayerFolder();
    EXPECT_EQ(Text(folder / "error_list.txt"), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Profiles.xml"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "0" / "Profile.xml"));
    // The harbour is the first and only step of the story: done, the player stands past it.
    EXPECT_EQ(StepOfTheStory(folder), 1) << Text(folder / "0" / "Profile.xml");
}

void RunUnderXvfb(const std::function<void()>& probe)
{
    // The screen is the game's own size, so that its full-screen window covers it one to one.
    RunOnVirtualDisplay(
        probe, { "xdotool", "import", "xwininfo" }, "1024x768x24", std::chrono::seconds(1500));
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

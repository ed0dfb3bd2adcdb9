// The bundled demo played as a player plays it: the game program on an X display of its own size
// (Xvfb), real input through xdotool, screens compared with golden pictures within a tolerance.
// Where to click comes from the demo's own files (window descriptions, level files, find lists),
// never from numbers written here. The test runs itself a second time under xvfb-run; that run is
// the probe.

#include "compat/XvfbProbe.h"
#include "game/GameWindow.h"
#include "support/GoldenImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace compat_test;
using testing_support::Picture;
using Clock = std::chrono::steady_clock;

using game_testing::Point;

// A part of the screen that stays still while it shows (animations and the pointer aside).
struct Checkpoint {
    std::string name;
    int x, y, w, h;
    // Seconds to let the screen settle before its golden is written (VORN_UPDATE_GOLDEN=1).
    int settle;
    // The whole screen goes into the README's pictures under this name when goldens are written.
    const char* screenshot = nullptr;
};

const Checkpoint kNewPlayer { "new_player", 250, 240, 530, 280, 5 };
const Checkpoint kDifficulty { "difficulty", 200, 110, 630, 550, 5 };
const Checkpoint kMenu { "menu", 90, 150, 360, 540, 8, "menu" };
const Checkpoint kTutorialOffer { "tutorial_offer", 240, 240, 540, 290, 5 };
const Checkpoint kLanding { "landing", 0, 0, 1024, 640, 20 };
// The tutorial's tip at the study door, and the first of the study's own tips inside.
const Checkpoint kTutorialDoor { "tutorial_door", 0, 0, 1024, 640, 20 };
// The task list open over that tip: the location and the tip lie behind the sheet, none of the tip
// on it.
const Checkpoint kTasksOverTheTip { "tasks_over_the_tip", 0, 0, 1024, 640, 5 };
const Checkpoint kStudyTips { "study_tips", 0, 0, 1024, 640, 10 };
const Checkpoint kStudy { "study", 0, 0, 1024, 640, 6, "study" };
const Checkpoint kStudyPartly { "study_partly_searched", 0, 0, 1024, 640, 6 };
const Checkpoint kStudyCompleted { "study_completed", 300, 330, 430, 150, 6 };
const Checkpoint kShore { "shore", 0, 0, 1024, 640, 45, "shore" };
const Checkpoint kGameMenu { "game_menu", 300, 200, 424, 320, 5 };
const Checkpoint kLighthouseCompleted { "lighthouse_completed", 300, 330, 430, 150, 6 };
// The menu once the story has been played to its end (the extras open). Its golden is written
// after the closing scene has surely ended, skipped or not.
const Checkpoint kMenuAfterTheEnd { "menu_after_the_end", 90, 150, 360, 540, 30 };
const Checkpoint kQuitGame { "quit_game", 240, 240, 540, 290, 5 };

// Where the find list of a hidden-object level stands, between the hint lamp and the menu button.
const Checkpoint kFindList { "find_list", 140, 648, 760, 116, 0 };
const Checkpoint kWholeScreen { "screen", 0, 0, 1024, 768, 0 };

// How long a step of the lighthouse's chain may keep the screen moving (gulls, foam, the wind in the
// lantern room never stop): past it the next step goes ahead.
constexpr auto kStepSettle = std::chrono::seconds(20);

// How long the game may take to show that it took a step that leaves the level or its popup: a
// loaded machine draws few frames. Past it the step is lost, and the play-through with it.
constexpr auto kStepAnswer = std::chrono::seconds(90);

// How long a step's place may stay as it was before the next step goes ahead anyway (a click that
// only plays a sound, or an item put on a thing that shows nothing new).
constexpr auto kStepNotice = std::chrono::seconds(10);

// A level change ends with a transition of at most this much game time, whose last frames can
// differ too little from each other to count as movement.
constexpr auto kTransitionTail = std::chrono::seconds(2);

// Seconds from the first frame until the title has surely been clicked away, slow builds included.
constexpr int kTitleSettle = 60;

// Every wait follows what the game shows; this only bounds a hang. The sanitizers' build on a
// loaded machine takes more than a minute to load the title.
constexpr auto kHang = std::chrono::seconds(300);

// Differences tolerated: the pointer, particles, the flicker of flames and lamps.
constexpr int kChannelTolerance = 40;
constexpr double kShare = 0.02;

const std::filesystem::path kDemo = KORVANE_DEMO_SOURCE;

// Every element below root, depth first.
void ForEachElement(const TiXmlElement* root, const std::function<void(const TiXmlElement&)>& visit)
{
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        visit(*e);
        ForEachElement(e, visit);
    }
}

TiXmlDocument Load(const std::filesystem::path& file)
{
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile(file.string().c_str())) << file;
    return document;
}

bool TwoNumbers(const char* text, Point& point)
{
    return text && std::sscanf(text, "%d %d", &point.x, &point.y) == 2;
}

// A rectangle of four numbers: a button's centre and size, or a popup level's.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

bool FourNumbers(const char* text, Box& box)
{
    return text && std::sscanf(text, "%d %d %d %d", &box.x, &box.y, &box.w, &box.h) == 4;
}

// The "rect" of the button of that id in a window description.
Box ButtonRect(const char* file, const std::string& id)
{
    const TiXmlDocument document = Load(kDemo / file);
    Box rect;
    bool found = false;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        const char* name = e.Attribute("id");
        if (!found && name && id == name)
            found = FourNumbers(e.Attribute("rect"), rect);
    });
    EXPECT_TRUE(found) << id << " in " << file;
    return rect;
}

// The centre of the button of that id (its "rect" starts with the centre).
Point Button(const char* file, const std::string& id)
{
    const Box rect = ButtonRect(file, id);
    return { rect.x, rect.y };
}

// The middle of the edit field of a window description (an edit's "rect" is its box).
Point EditField(const char* file)
{
    const TiXmlDocument document = Load(kDemo / file);
    const TiXmlElement* edit = nullptr;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        if (!edit && std::string(e.Value()) == "Edit")
            edit = &e;
    });
    Box box;
    EXPECT_TRUE(edit && FourNumbers(edit->Attribute("rect"), box)) << file;
    return { box.x + box.w / 2, box.y + box.h / 2 };
}

// Where the skip plate of the scenes sits: the position of its first node.
Point SkipPlate()
{
    const TiXmlDocument document = Load(kDemo / "objs/Skip/skip.obj.xml");
    Point at;
    bool found = false;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        if (!found && std::string(e.Value()) == "Node")
            found = TwoNumbers(e.Attribute("pos"), at);
    });
    EXPECT_TRUE(found);
    return at;
}

// Where an object of a level takes clicks: its collision rectangle.
struct Thing {
    std::string name;
    Point centre;
    Point size;
};

// The objects of a level that have a collision rectangle, by name.
std::map<std::string, Thing> LevelObjects(const std::string& location, const std::string& level)
{
    const TiXmlDocument document = Load(kDemo / "locations" / location / level / "gameobjects.xml");
    std::map<std::string, Thing> objects;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        const char* name = e.Attribute("name");
        if (std::string(e.Value()) != "GameObject" || !name)
            return;
        const TiXmlElement* collision = e.FirstChildElement("Collision");
        const TiXmlElement* rect = collision ? collision->FirstChildElement("CollisionRect") : nullptr;
        Thing thing { name, {}, {} };
        if (rect && TwoNumbers(rect->Attribute("center"), thing.centre)
            && TwoNumbers(rect->Attribute("wh"), thing.size))
            objects[name] = thing;
    });
    return objects;
}

// The things of a hidden-object level by the groups of its find list, groups of higher priority
// first (the list shows those first).
std::vector<std::vector<Thing>> GroupsToFind(const std::string& location, const std::string& level)
{
    const std::map<std::string, Thing> objects = LevelObjects(location, level);
    const TiXmlDocument document = Load(kDemo / "locations" / location / level / "ISpy.xml");
    std::vector<std::pair<int, std::vector<Thing>>> groups;
    for (const TiXmlElement* g = document.RootElement()->FirstChildElement("Group"); g;
         g = g->NextSiblingElement("Group")) {
        int priority = 0;
        g->QueryIntAttribute("Priority", &priority);
        groups.push_back({ priority, {} });
        for (const TiXmlElement* o = g->FirstChildElement("Object"); o; o = o->NextSiblingElement("Object")) {
            const auto object = objects.find(o->Attribute("name"));
            EXPECT_NE(object, objects.end()) << o->Attribute("name") << " has no collision rectangle";
            if (object != objects.end())
                groups.back().second.push_back(object->second);
        }
    }
    std::stable_sort(
        groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::vector<Thing>> things;
    for (auto& group : groups)
        things.push_back(std::move(group.second));
    return things;
}

// A popup level's rectangle (centre, size) from its "GameObjects"; zero for a full level.
Box PopupBox(const std::string& level)
{
    const TiXmlDocument document = Load(kDemo / "locations/Lighthouse" / level / "gameobjects.xml");
    const TiXmlElement* objects = document.RootElement()->FirstChildElement("GameObjects");
    Box box;
    if (objects)
        FourNumbers(objects->Attribute("rect"), box);
    return box;
}

// Where an object of a level of the lighthouse is pressed: the centre of its collision rectangle,
// else (a jigsaw piece) the position of its picture; a popup level's objects are measured from the
// popup's corner.
Point ChainPoint(const std::string& level, const std::string& object)
{
    const Box popup = PopupBox(level);
    const std::map<std::string, Thing> things = LevelObjects("Lighthouse", level);
    Point at;
    bool found = false;
    if (const auto thing = things.find(object); thing != things.end()) {
        at = thing->second.centre;
        found = true;
    } else {
        const TiXmlDocument document = Load(kDemo / "locations/Lighthouse" / level / "gameobjects.xml");
        ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
            const char* name = e.Attribute("name");
            const TiXmlElement* anima = e.FirstChildElement("Anima");
            if (!found && name && object == name && anima)
                found = TwoNumbers(anima->Attribute("pos"), at);
        });
    }
    EXPECT_TRUE(found) << level << "." << object << " has no place to press";
    const Point corner { popup.x - popup.w / 2, popup.y - popup.h / 2 };
    return { corner.x + at.x, corner.y + at.y };
}

// The close button of a popup level: the common "popup_close", anchored to the popup's top right
// (the window places an anchored button's rect from the corner inwards by half its size).
Point PopupClose(const std::string& level)
{
    const Box popup = PopupBox(level);
    EXPECT_GT(popup.w, 0) << level << " is no popup";
    const Box button = ButtonRect("guis/common_buttons/common_buttons.xml", "popup_close");
    return { popup.x + popup.w / 2 - button.w / 2 + button.x,
        popup.y - popup.h / 2 + button.h / 2 + button.y };
}

// Whether pressing the object of a level leaves that level or opens or closes a popup (its
// description holds a jump).
bool Jumps(const std::string& level, const std::string& object)
{
    const TiXmlDocument document = Load(kDemo / "locations/Lighthouse" / level / "gameobjects.xml");
    bool jumps = false;
    ForEachElement(document.RootElement(), [&](const TiXmlElement& e) {
        const char* name = e.Attribute("name");
        if (jumps || std::string(e.Value()) != "GameObject" || !name || object != name)
            return;
        ForEachElement(&e, [&](const TiXmlElement& action) {
            const std::string kind = action.Value();
            jumps = jumps || kind == "Jump" || kind == "JumpPopup";
        });
    });
    return jumps;
}

// The belt pack's strip (centre and size), where its slots start from the strip's corner, and a
// slot's width.
struct Belt {
    Box strip;
    Point offset;
    int width = 0;
};

Belt BeltPack()
{
    const TiXmlDocument document = Load(kDemo / "locations/!BeltPack/BeltPack.xml");
    const TiXmlElement* belt = document.RootElement();
    Belt pack;
    const TiXmlElement* slots = belt->FirstChildElement("Slots");
    EXPECT_TRUE(FourNumbers(belt->Attribute("rect"), pack.strip) && slots
        && TwoNumbers(slots->Attribute("offset"), pack.offset)
        && slots->QueryIntAttribute("width", &pack.width) == TIXML_SUCCESS);
    return pack;
}

// The centre of a slot of the belt pack.
Point BeltSlot(int slot)
{
    const Belt pack = BeltPack();
    return { pack.strip.x - pack.strip.w / 2 + pack.offset.x + pack.width * slot + pack.width / 2,
        pack.strip.y };
}

// The belt pack's strip as a part of the screen, where items fly in and merge.
Checkpoint BeltStrip()
{
    const Box strip = BeltPack().strip;
    return { "belt_pack", strip.x - strip.w / 2, strip.y - strip.h / 2, strip.w & ~1, strip.h & ~1, 0 };
}

// A square part of the screen around a point, kept inside the screen.
Checkpoint Around(Point at, int size)
{
    const int x = std::clamp(at.x - size / 2, 0, 1024 - size);
    const int y = std::clamp(at.y - size / 2, 0, 768 - size);
    return { "around", x, y, size, size, 0 };
}

std::string Text(const std::filesystem::path& file)
{
    return testing_support::TempDir::read(file);
}

// One run of the game on the demo's data folder with the player's folder given.
class DemoGame : public game_testing::GameRun {
public:
    explicit DemoGame(const std::filesystem::path& userFolder)
        : GameRun(KORVANE_DEMO_DATA, userFolder)
    {
    }

    // Press at a point, move by (dx, dy) in steps of about ten pixels, release.
    void Drag(Point at, int dx, int dy)
    {
        const Point from = OnScreen(at);
        std::vector<std::string> args { "xdotool", "mousemove", std::to_string(from.x),
            std::to_string(from.y), "sleep", "0.2", "mousedown", "1" };
        const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)) / 10);
        for (int i = 1; i <= steps; ++i) {
            const Point step = OnScreen({ at.x + dx * i / steps, at.y + dy * i / steps });
            for (const std::string& arg : { std::string("mousemove"), std::to_string(step.x),
                     std::to_string(step.y), std::string("sleep"), std::string("0.02") })
                args.push_back(arg);
        }
        for (const char* arg : { "sleep", "0.2", "mouseup", "1" })
            args.push_back(arg);
        game_testing::RunTool(args);
    }

    // Waits until the checkpoint's part of the screen stands still over two seconds, looked at
    // each second (no more than that share of it changing), or the bound has passed (some screens
    // never stand still). One still second is not enough: a loaded machine may draw less often.
    void Settle(const Checkpoint& region, std::chrono::seconds bound, double share = kShare)
    {
        const auto end = Clock::now() + bound;
        Picture before = Shot(region);
        int still = 0;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            Picture now = Shot(region);
            still
                = testing_support::DifferenceBetween(before, now, kChannelTolerance) <= share ? still + 1 : 0;
            if (still == 2)
                return;
            before = std::move(now);
        }
    }

    // Waits until more than that share of the region differs from the screen taken before; false
    // when the bound passes first.
    bool Changes(const Picture& before, const Checkpoint& region, double share, std::chrono::seconds bound)
    {
        const Picture was = Part(before, region);
        const auto end = Clock::now() + bound;
        for (;;) {
            if (testing_support::DifferenceBetween(was, Shot(region), kChannelTolerance) > share)
                return true;
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }

    // The part of the screen that the checkpoint covers; empty when no screenshot could be taken.
    Picture Shot(const Checkpoint& point) { return Part(Screen(), point); }

    static Picture Part(const Picture& screen, const Checkpoint& point)
    {
        if (screen.width < point.x + point.w || screen.height < point.y + point.h)
            return {};
        // At half the size, each pixel the mean of four: small goldens, and less fuss over single
        // pixels.
        Picture part;
        part.width = point.w / 2;
        part.height = point.h / 2;
        for (int y = 0; y < part.height; ++y) {
            for (int x = 0; x < part.width; ++x) {
                std::uint32_t mean = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    std::uint32_t sum = 0;
                    for (int k = 0; k < 4; ++k)
                        sum += (screen.At(point.x + 2 * x + k % 2, point.y + 2 * y + k / 2) >> shift) & 0xFFu;
                    mean |= (sum / 4) << shift;
                }
                part.pixels.push_back(mean);
            }
        }
        return part;
    }

    // Waits until the checkpoint shows, calling poke between looks. When goldens are being written,
    // waits the settling time (the checkpoint's unless given) and writes it.
    ::testing::AssertionResult Reach(
        const Checkpoint& point, const std::function<void()>& poke = {}, int settle = 0)
    {
        if (!testing_support::UpdatingGoldens())
            return See(point, poke);
        if (!poke)
            Park();
        const auto settled = Clock::now() + std::chrono::seconds(settle > 0 ? settle : point.settle);
        while (Clock::now() < settled) {
            if (poke)
                poke();
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (point.screenshot) {
            const std::string file = std::string(KORVANE_SCREENSHOTS) + "/" + point.screenshot + ".png";
            EXPECT_TRUE(testing_support::WritePng(file, Screen())) << file;
        }
        return testing_support::MatchesGoldenWithin(
            "e2e/golden", point.name, Shot(point), kChannelTolerance, kShare);
    }

    // Waits until the checkpoint shows, calling poke between looks; never writes its golden (a
    // screen seen a second time).
    ::testing::AssertionResult See(const Checkpoint& point, const std::function<void()>& poke = {})
    {
        // The pointer out of the picture, and off the buttons that glow under it.
        if (!poke)
            Park();
        const auto end = Clock::now() + kHang;
        Picture last;
        while (Clock::now() < end) {
            last = Shot(point);
            if (Shows(last, point))
                return ::testing::AssertionSuccess();
            if (poke)
                poke();
        }
        // Written goldens are not written again here: a screen that is not there is a failure.
        if (testing_support::UpdatingGoldens())
            return ::testing::AssertionFailure() << point.name << " did not show\n" << Report();
        return testing_support::MatchesGoldenWithin("e2e/golden", point.name, last, kChannelTolerance, kShare)
            << "\n"
            << Report();
    }

    // From the first frame through the splash pictures and the intro scene to the menu's first window.
    ::testing::AssertionResult SkipTheTitle(const Checkpoint& first)
    {
        const Point plate = SkipPlate();
        int pokes = 0;
        return Reach(
            first,
            [&] {
                // The splash pictures end at a click anywhere, the intro scene at a click on its plate.
                Click(++pokes % 2 ? Point { 512, 384 } : plate);
            },
            kTitleSettle);
    }

    void CreatePlayer(const std::string& name)
    {
        Click(EditField("guis/profile/new_profile.xml"));
        Type(name);
        Click(Button("guis/profile/new_profile.xml", "ok"));
    }

    // Every thing of the level clicked, round after round, until the completed overlay shows. A
    // found group makes room for the next ones as it fades out of the list, so each round waits
    // for the list to stand still; the things that join last are clicked last, so the round
    // that finds them ends there and no click falls on the overlay.
    ::testing::AssertionResult FindEverything(const std::string& location, const std::string& level)
    {
        std::vector<Point> things;
        for (const std::vector<Thing>& group : GroupsToFind(location, level))
            for (const Thing& thing : group)
                things.push_back(thing.centre);
        const auto end = Clock::now() + kHang;
        while (Clock::now() < end) {
            for (const Point& thing : things)
                Click(thing);
            Park();
            Picture before = Screen();
            for (;;) {
                if (Shows(Part(before, kStudyCompleted), kStudyCompleted))
                    return testing_support::UpdatingGoldens() ? Reach(kStudyCompleted)
                                                              : ::testing::AssertionSuccess();
                // Apart in time, so that a fade under way shows as a change.
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const Picture now = Screen();
                if (testing_support::DifferenceBetween(
                        Part(before, kFindList), Part(now, kFindList), kChannelTolerance)
                    == 0.0)
                    break;
                before = now;
            }
        }
        return Reach(kStudyCompleted);
    }

private:
    static bool Shows(const Picture& part, const Checkpoint& point)
    {
        return testing_support::DifferenceFromGolden("e2e/golden", point.name, part, kChannelTolerance)
            <= kShare;
    }
};

// A new player with the tutorial on the landing, its tip showing: the task list opens over the tip,
// and the click that closes it reaches nothing below, not even the door it falls on.
void LookAtTheTasksOverTheTip(DemoGame& game)
{
    game.Click(Button("guis/game_gui/game_gui.xml", "task_list"));
    ASSERT_TRUE(game.Reach(kTasksOverTheTip));
    game.Click(LevelObjects("Study", "Landing").at("StudyDoor").centre);
    ASSERT_TRUE(game.See(kTutorialDoor));
}

const char* const kPlayer = "ANNA";

// A new player at the casual difficulty, from the first frame into the keeper's study. With the
// tutorial, its tip at the door lets the door be used, and the study's tips follow inside.
void StartANewGame(DemoGame& game, bool tutorial = false)
{
    ASSERT_TRUE(game.SkipTheTitle(kNewPlayer));
    game.CreatePlayer(kPlayer);
    ASSERT_TRUE(game.Reach(kMenu));
    game.Click(Button("mainmenu/mainmenu.xml", "Play"));
    ASSERT_TRUE(game.Reach(kDifficulty));
    game.Click(Button("guis/chose_difficult/chose_difficult.xml", "casual"));
    game.Click(Button("guis/chose_difficult/chose_difficult.xml", "choose_difficulty_ok"));
    // The first location at the casual difficulty offers to show how to play.
    ASSERT_TRUE(game.Reach(kTutorialOffer));
    game.Click(Button("guis/dialog_windows/tutorial.xml", tutorial ? "tutorial_ok" : "tutorial_cancel"));
    ASSERT_TRUE(game.Reach(tutorial ? kTutorialDoor : kLanding));
    if (tutorial)
        ASSERT_NO_FATAL_FAILURE(LookAtTheTasksOverTheTip(game));
    game.Click(LevelObjects("Study", "Landing").at("StudyDoor").centre);
    if (!tutorial) {
        ASSERT_TRUE(game.Reach(kStudy));
        return;
    }
    ASSERT_TRUE(game.Reach(kStudyTips));
    // The tips go one a click; the room's middle hides nothing.
    ASSERT_TRUE(game.Reach(kStudy, [&] { game.Click({ 512, 384 }); }));
}

// The profile the game keeps for the first player.
std::string SavedProfile(const std::filesystem::path& userFolder)
{
    return Text(userFolder / "korvane" / "0" / "Profile.xml");
}

// How far the player has come through the normal game: the step of GameStructure.xml being played.
int StepOfTheStory(const std::filesystem::path& userFolder)
{
    TiXmlDocument profile;
    profile.Parse(SavedProfile(userFolder).c_str());
    const TiXmlElement* step
        = profile.RootElement() ? profile.RootElement()->FirstChildElement("StandartScene") : nullptr;
    return step && step->GetText() ? std::atoi(step->GetText()) : -1;
}

// The position of a location among the steps of the normal game.
int StepOf(const std::string& location)
{
    const TiXmlDocument structure = Load(kDemo / "locations/GameStructure.xml");
    int index = 0;
    for (const TiXmlElement* e = structure.RootElement()->FirstChildElement("Normal")->FirstChildElement(); e;
         e = e->NextSiblingElement(), ++index) {
        if (location == e->Attribute("path"))
            return index;
    }
    ADD_FAILURE() << location << " is not a step of the game";
    return -1;
}

// One step of the lighthouse's chain (tests/e2e/data/Lighthouse.chain, whose header says how each
// kind finds its place), played and then let settle; false for a step the test does not know, and
// for a step that should leave the level or its popup and that the game never answered.
//
// A loaded machine may draw a frame a second or less, and a level ignores clicks while it changes:
// so a step that changes the level waits until the screen has changed and settled again, with the
// transition's tail on top; any other step waits until its place answers (or a while, for steps that
// show nothing), then until the screen and the belt pack stand still.
::testing::AssertionResult PlayStep(DemoGame& game, const std::string& line)
{
    std::istringstream words(line);
    std::string kind, target;
    words >> kind >> target;
    const std::size_t dot = target.find('.');
    const std::string level = target.substr(0, dot);
    const std::string object = dot == std::string::npos ? "" : target.substr(dot + 1);
    const Picture before = game.Screen();
    Point at;
    bool leaves = false;
    // What a player does again when the game showed nothing: a click or a drag on the level (an
    // item taken from the belt pack twice goes back).
    std::function<void()> again;
    if (kind == "click") {
        at = ChainPoint(level, object);
        leaves = Jumps(level, object);
        again = [&] { game.Click(at); };
    } else if (kind == "item") {
        int slot = -1;
        words >> slot;
        at = BeltSlot(slot);
        game.Click(at);
    } else if (kind == "drag") {
        int dx = 0, dy = 0;
        words >> dx >> dy;
        at = ChainPoint(level, object);
        again = [&game, at, dx, dy] { game.Drag(at, dx, dy); };
    } else if (kind == "close") {
        at = PopupClose(level);
        leaves = true;
        game.Click(at);
    } else if (kind == "wait") {
        // A slow fade can look still a second apart: the chain's own pause comes first.
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(target.c_str())));
    } else {
        return ::testing::AssertionFailure() << "unknown step: " << line;
    }
    if (again)
        again();
    game.Park();
    if (leaves) {
        if (!game.Changes(before, kWholeScreen, kShare, kStepAnswer))
            return ::testing::AssertionFailure() << "no answer to \"" << line << "\"\n" << game.Report();
        game.Settle(kWholeScreen, kStepSettle);
        std::this_thread::sleep_for(kTransitionTail);
    } else if (kind != "wait" && !game.Changes(before, Around(at, 96), 0.0, kStepNotice)) {
        std::fprintf(stderr, "nothing changed around \"%s\" in %d s%s\n", line.c_str(),
            static_cast<int>(kStepNotice.count()), again ? "; once more" : "; going on");
        if (again) {
            again();
            game.Park();
            game.Changes(before, Around(at, 96), 0.0, kStepNotice);
        }
    }
    game.Settle(kWholeScreen, kStepSettle);
    game.Settle(BeltStrip(), kStepSettle, 0.0);
    return ::testing::AssertionSuccess();
}

// Every step of the lighthouse's chain up to its end, which is the completed overlay.
::testing::AssertionResult PlayTheLighthouse(DemoGame& game)
{
    const char* root = std::getenv("VORN_TEST_DATA");
    std::istringstream chain(Text(std::filesystem::path(root ? root : ".") / "e2e/data/Lighthouse.chain"));
    bool ended = false;
    for (std::string line; std::getline(chain, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "end") {
            ended = true;
            break;
        }
        if (auto step = PlayStep(game, line); !step)
            return step;
    }
    if (!ended)
        return ::testing::AssertionFailure() << "the chain has no end";
    return game.Reach(kLighthouseCompleted);
}

void PlayTheStudyThenLeaveFromTheMenu()
{
    testing_support::TempDir user;
    DemoGame game(user.path());
    ASSERT_TRUE(game.Started());
    ASSERT_NO_FATAL_FAILURE(StartANewGame(game));
    ASSERT_TRUE(game.FindEverything("Study", "Study"));
    // The overlay waits for a click; the scene between the locations can be skipped.
    game.Click({ 512, 384 });
    const Point plate = SkipPlate();
    ASSERT_TRUE(game.Reach(kShore, [&] { game.Click(plate); }));

    // Out through the game menu to the main menu and back: the game goes on where it was.
    game.Click(Button("guis/game_gui/game_gui.xml", "menu"));
    ASSERT_TRUE(game.Reach(kGameMenu));
    game.Click(Button("guis/game_menu/game_menu.xml", "main_menu"));
    game.Click(Button("guis/dialog_windows/goto_mainmenu.xml", "main_menu_ok"));
    ASSERT_TRUE(game.Reach(kMenu));
    EXPECT_GT(StepOfTheStory(user.path()), StepOf("Study")) << SavedProfile(user.path());
    game.Click(Button("mainmenu/mainmenu.xml", "Play"));
    ASSERT_TRUE(game.See(kShore));

    // The lighthouse to its end; the closing scene is skipped as the one between.
    ASSERT_TRUE(PlayTheLighthouse(game));
    game.Click({ 512, 384 });
    ASSERT_TRUE(game.Reach(kMenuAfterTheEnd, [&] { game.Click(plate); }));
    // The menu takes clicks only once it has faded in: Exit until the question shows.
    const Point exit = Button("mainmenu/mainmenu.xml", "Exit");
    ASSERT_TRUE(game.Reach(kQuitGame, [&] { game.Click(exit); }));
    game.Click(Button("guis/dialog_windows/quit_game.xml", "quit_game_ok"));
    EXPECT_EQ(game.Wait(), 1) << game.Report();

    EXPECT_GT(StepOfTheStory(user.path()), StepOf("Lighthouse")) << SavedProfile(user.path());
    EXPECT_EQ(Text(user / "korvane" / "error_list.txt"), "");
}

// The place of a thing of the study, which shows the room behind once the thing is found.
Checkpoint WhereItWas(const Thing& thing)
{
    // Even sizes, for the half-size comparison, and a margin for the sparkle around it.
    const int w = (thing.size.x + 8) & ~1;
    const int h = (thing.size.y + 8) & ~1;
    return { "study_without_" + thing.name, thing.centre.x - w / 2, thing.centre.y - h / 2, w, h, 6 };
}

void QuitInTheStudyAndResume()
{
    testing_support::TempDir user;
    std::vector<Thing> found;
    {
        DemoGame game(user.path());
        ASSERT_TRUE(game.Started());
        ASSERT_NO_FATAL_FAILURE(StartANewGame(game, true));
        // All but one thing of a group of several: the group stays in the list, and no other
        // (chosen at random) comes in.
        const std::vector<std::vector<Thing>> groups = GroupsToFind("Study", "Study");
        const auto several
            = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.size() > 1; });
        ASSERT_NE(several, groups.end());
        found.assign(several->begin(), several->end() - 1);
        for (const Thing& thing : found)
            game.Click(thing.centre);
        for (const Thing& thing : found)
            ASSERT_TRUE(game.Reach(WhereItWas(thing)));
        ASSERT_TRUE(game.Reach(kStudyPartly));
        game.Key("ctrl+q");
        EXPECT_EQ(game.Wait(), 1) << game.Report();
    }
    DemoGame again(user.path());
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.SkipTheTitle(kMenu));
    again.Click(Button("mainmenu/mainmenu.xml", "Play"));
    EXPECT_TRUE(again.See(kStudyPartly)) << "the study as it was left";
    for (const Thing& thing : found)
        EXPECT_TRUE(again.See(WhereItWas(thing))) << thing.name << " was found before";
    again.Key("ctrl+q");
    EXPECT_EQ(again.Wait(), 1) << again.Report();
    EXPECT_EQ(Text(user / "korvane" / "error_list.txt"), "");
}

// A new player starts in full screen. On a screen of another size with no window manager (a
// kiosk, a bare X session), the window still covers the screen and the game is scaled into it:
// the menu's lowest button answers a click at its scaled place, below where an unscaled window
// would end.
void FullScreenOnALargerScreen()
{
    testing_support::TempDir user;
    DemoGame game(user.path());
    ASSERT_TRUE(game.Started());
    // A new player's full screen fills the screen: aspect correction is off until the options
    // turn it on.
    game.ShownAt(0, 0, 1280, 1024);
    ASSERT_TRUE(game.SkipTheTitle(kNewPlayer));
    EXPECT_EQ(game.WindowGeometry(), "1280x1024+0+0") << game.Report();
    game.CreatePlayer(kPlayer);
    ASSERT_TRUE(game.Reach(kMenu));
    const Point exit = Button("mainmenu/mainmenu.xml", "Exit");
    ASSERT_GT(game.OnScreen(exit).y, 768);
    ASSERT_TRUE(game.Reach(kQuitGame, [&] { game.Click(exit); }));
    game.Click(Button("guis/dialog_windows/quit_game.xml", "quit_game_ok"));
    EXPECT_EQ(game.Wait(), 1) << game.Report();
}

void RunUnderXvfb(const std::function<void()>& probe)
{
    // The screen is the game's own size, so that its full-screen window covers it one to one.
    RunOnVirtualDisplay(
        probe, { "xdotool", "import", "xwininfo" }, "1024x768x24", std::chrono::seconds(1500));
}

} // namespace

TEST(DemoPlayThrough, FromANewPlayerThroughBothLocationsToTheEndAndOutThroughTheMenus)
{
    RunUnderXvfb(PlayTheStudyThenLeaveFromTheMenu);
}

TEST(DemoPlayThrough, AGameQuitInTheStudyResumesWhereItStopped)
{
    RunUnderXvfb(QuitInTheStudyAndResume);
}

TEST(DemoPlayThrough, FullScreenCoversALargerScreenWithoutAWindowManager)
{
    RunOnVirtualDisplay(FullScreenOnALargerScreen, { "xdotool", "import", "xwininfo" }, "1280x1024x24",
        std::chrono::seconds(600));
}

#pragma once

// The bundled demo played as a player plays it: the game program on an X display of its own size
// (Xvfb), real input through xdotool, screens compared with golden pictures within a tolerance.
// Where to click comes from the demo's own files (window descriptions, level files, find lists),
// never from numbers written here. Shared by the end-to-end tests of the demo.

#include "game/GameWindow.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace demo_e2e {

using game_testing::Point;
using testing_support::Picture;
using Clock = std::chrono::steady_clock;

// A part of the screen that stays still while it shows (animations and the pointer aside).
struct Checkpoint {
    std::string name;
    int x, y, w, h;
    // Seconds to let the screen settle before its golden is written (VORN_UPDATE_GOLDEN=1).
    int settle;
    // The whole screen goes into the README's pictures under this name when goldens are written.
    const char* screenshot = nullptr;
};

inline const Checkpoint kNewPlayer { "new_player", 250, 240, 530, 280, 5 };
inline const Checkpoint kDifficulty { "difficulty", 200, 110, 630, 550, 5 };
inline const Checkpoint kMenu { "menu", 90, 150, 360, 540, 8, "menu" };
inline const Checkpoint kTutorialOffer { "tutorial_offer", 240, 240, 540, 290, 5 };
inline const Checkpoint kLanding { "landing", 0, 0, 1024, 640, 20 };
// The tutorial's tip at the study door, and the first of the study's own tips inside.
inline const Checkpoint kTutorialDoor { "tutorial_door", 0, 0, 1024, 640, 20 };
inline const Checkpoint kStudyTips { "study_tips", 0, 0, 1024, 640, 10 };
inline const Checkpoint kStudy { "study", 0, 0, 1024, 640, 6, "study" };
inline const Checkpoint kStudyPartly { "study_partly_searched", 0, 0, 1024, 640, 6 };
inline const Checkpoint kStudyCompleted { "study_completed", 300, 330, 430, 150, 6 };
inline const Checkpoint kShore { "shore", 0, 0, 1024, 640, 45, "shore" };
inline const Checkpoint kGameMenu { "game_menu", 300, 200, 424, 320, 5 };
inline const Checkpoint kLighthouseCompleted { "lighthouse_completed", 300, 330, 430, 150, 6 };
// The menu once the story has been played to its end (the extras open). Its golden is written
// after the closing scene has surely ended, skipped or not.
inline const Checkpoint kMenuAfterTheEnd { "menu_after_the_end", 90, 150, 360, 540, 30 };
inline const Checkpoint kQuitGame { "quit_game", 240, 240, 540, 290, 5 };

// Where the find list of a hidden-object level stands, between the hint lamp and the menu button.
inline const Checkpoint kFindList { "find_list", 140, 648, 760, 116, 0 };
inline const Checkpoint kWholeScreen { "screen", 0, 0, 1024, 768, 0 };

// Seconds from the first frame until the title has surely been clicked away, slow builds included.
inline constexpr int kTitleSettle = 60;

// Every wait follows what the game shows; this only bounds a hang. The sanitizers' build on a
// loaded machine takes more than a minute to load the title.
inline constexpr auto kHang = std::chrono::seconds(300);

// Differences tolerated: the pointer, particles, the flicker of flames and lamps.
inline constexpr int kChannelTolerance = 40;
inline constexpr double kShare = 0.02;

inline const std::filesystem::path kDemo = KORVANE_DEMO_SOURCE;

// Every element below root, depth first.
void ForEachElement(const TiXmlElement* root, const std::function<void(const TiXmlElement&)>& visit);

TiXmlDocument Load(const std::filesystem::path& file);

// A rectangle of four numbers: a button's centre and size, or a popup level's.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The "rect" of the button of that id in a window description.
Box ButtonRect(const char* file, const std::string& id);

// The centre of the button of that id in a window description (its "rect" starts with the centre).
Point Button(const char* file, const std::string& id);

// The middle of the edit field of a window description (an edit's "rect" is its box).
Point EditField(const char* file);

// Where the skip plate of the scenes sits: the position of its first node.
Point SkipPlate();

// Where an object of a level takes clicks: its collision rectangle.
struct Thing {
    std::string name;
    Point centre;
    Point size;
};

// The objects of a level that have a collision rectangle, by name.
std::map<std::string, Thing> LevelObjects(const std::string& location, const std::string& level);

// The things of a hidden-object level by the groups of its find list, groups of higher priority
// first (the list shows those first).
std::vector<std::vector<Thing>> GroupsToFind(const std::string& location, const std::string& level);

// The centre of a slot of the belt pack.
Point BeltSlot(int slot);

// The belt pack's strip as a part of the screen, where items fly in and merge.
Checkpoint BeltStrip();

// A square part of the screen around a point, kept inside the screen.
Checkpoint Around(Point at, int size);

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

inline const char* const kPlayer = "ANNA";

// A new player at the casual difficulty, from the first frame into the keeper's study. With the
// tutorial, its tip at the door lets the door be used, and the study's tips follow inside.
void StartANewGame(DemoGame& game, bool tutorial = false);

// Out of the location through the game menu to the main menu, until it shows as menu.
::testing::AssertionResult LeaveForTheMainMenu(DemoGame& game, const Checkpoint& menu = kMenu);

// From the main menu into the keeper's study at the casual difficulty, with or without the
// tutorial; onTheLanding, when given, plays on the landing before the door is used.
void IntoTheStudy(DemoGame& game, bool tutorial, const std::function<void()>& onTheLanding = {});

// One step of the lighthouse's chain (tests/e2e/data/Lighthouse.chain, whose header says how each
// kind finds its place), played and then let settle; false for a step the test does not know, and
// for a step that should leave the level or its popup and that the game never answered.
::testing::AssertionResult PlayStep(DemoGame& game, const std::string& line);

// The body of a play-through on a virtual screen of the game's own size, so that its full-screen
// window covers it one to one.
void RunUnderXvfb(const std::function<void()>& probe);

} // namespace demo_e2e

#pragma once

// Playing a game written by hand (Tidewater, Saltmarsh) through the real window: its checked-in
// files tell where to click and what colours to wait for, and a run of the game is watched through
// its screen until it shows them.

#include "game/GameWindow.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hand_written {

using game_testing::Point;
using testing_support::Picture;

// Every wait follows what the game shows; this only bounds a hang. The sanitizers' build on a
// loaded machine takes more than a minute to reach the title.
constexpr auto kHang = std::chrono::seconds(300);

// How long a click may go unanswered before it is made again, as a player would: a loaded machine
// may draw a frame a second or less, and a level takes no clicks while it changes.
constexpr auto kNotice = std::chrono::seconds(10);

// Solid fills of the software device come out exact; a little room for blending at edges.
constexpr int kTolerance = 8;

// A rectangle given by its corner and size.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

bool Near(std::uint32_t a, std::uint32_t b);
// That part of the screen; empty when the screen is smaller.
Picture Part(const Picture& screen, const Box& box);

// Every element below root, depth first, until visit answers true.
const TiXmlElement* FindElement(
    const TiXmlElement* root, const std::function<bool(const TiXmlElement&)>& visit);
// The first element of that name below root.
const TiXmlElement* First(const TiXmlElement* root, const std::string& name);
// The numbers of a text such as "512 384" or "1,2,3".
std::vector<int> Numbers(const char* text);

// A game's checked-in files: folders laid one over the other, the first that has a file gives it.
class GameFiles {
public:
    explicit GameFiles(std::vector<std::filesystem::path> layers);

    TiXmlDocument Load(const std::string& file) const;

    // The centre that a window description gives a button of that id in its "rect".
    Point Button(const std::string& file, const std::string& id) const;
    // The middle of the name field of the new-player window (its "rect" is the field's box).
    Point NameField() const;
    // The numbers of an attribute of the first primitive of an object file.
    std::vector<int> OfPrimitive(const std::string& objectFile, const char* attribute) const;
    // The colour of a window's panel as drawn.
    std::uint32_t PanelColour(const std::string& objectFile) const;
    // A point inside a window's panel, clear of its title and buttons: near its upper left corner.
    Point InsidePanel(const std::string& objectFile) const;

    // The GameObject element of that name in a level's file.
    static const TiXmlElement* GameObject(const TiXmlDocument& level, const std::string& name);
    // The numbers of an attribute of the first element of that name in a thing of a level.
    std::vector<int> OfThing(const std::string& levelFile, const std::string& name, const char* element,
        const char* attribute) const;
    // Where a thing of a level takes clicks: the centre of its collision rectangle.
    Point Thing(const std::string& levelFile, const std::string& name) const;
    // Where a thing's picture is placed: the position of its scene-graph link.
    Point Placed(const std::string& levelFile, const std::string& name) const;

private:
    std::vector<std::filesystem::path> mLayers;
};

// One run of the game, watched through its screen.
class WatchedRun : public game_testing::GameRun {
public:
    using GameRun::GameRun;

    // Waits until the screen shows what the test looks for, calling poke every kNotice while it
    // does not (a click made again).
    ::testing::AssertionResult Await(const std::string& what,
        const std::function<bool(const Picture&)>& shows, const std::function<void()>& poke = {});
    // Waits until the colour at that point is near the given one.
    ::testing::AssertionResult AwaitColour(
        const std::string& what, Point at, std::uint32_t colour, const std::function<void()>& poke = {});
    // Waits until the screen has stood still over two looks a second apart: a loaded machine may
    // draw less than once a second.
    ::testing::AssertionResult Settle(const std::string& what);
};

// From the first frame through the splash picture, the maker's plate and the opening scene to the
// new-player window that a game without players opens by itself; the name is given there and the
// menu, known by its colour, shows.
void CreateThePlayer(
    WatchedRun& game, const GameFiles& files, const std::string& name, std::uint32_t menuColour);
// Clicks a button of the main menu until the window that it opens shows (the menu takes clicks once
// it has faded in); the window is known by its background object.
::testing::AssertionResult Open(
    WatchedRun& game, const GameFiles& files, const std::string& button, const std::string& window);
// Play, a difficulty, and what comes first, until the first level shows that colour at that point
// and stands still.
void StartTheStory(
    WatchedRun& game, const GameFiles& files, const std::string& level, Point at, std::uint32_t colour);
// A click on the thing that ends a location, until "Location completed" veils the screen (dark at
// kVeilX, kVeilY); a click on it, until what comes next shows that colour at that point.
constexpr int kVeilX = 980;
constexpr int kVeilY = 300;
void EndTheLocation(WatchedRun& game, Point thing, const std::string& next, Point at, std::uint32_t colour);
// The quit window from the menu, and its OK: the game ends.
void QuitFromTheMenu(WatchedRun& game, const GameFiles& files);

// The step of the game (normal or bonus: "StandartScene", "ExtraScene") that the player's saved
// profile stands at; -1 when none.
int StepOfTheStory(const std::filesystem::path& playerFolder, const char* step = "StandartScene");

// The body of a play-through on a virtual screen of the game's own size, so that its full-screen
// window covers it one to one.
void RunUnderXvfb(const std::function<void()>& probe);

} // namespace hand_written

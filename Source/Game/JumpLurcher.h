#pragma once

// What a hint request looks for, level by level, and the search for it over the levels of the
// played location. The location board tries the simple hint (an item to use or an object to
// click), then a puzzle to solve, then a character of the location's hint script.

#include "Game/HintPoint.h"
#include "Game/HintSearch.h"

#include "vorn/core/String.h"

#include <cstdint>
#include <map>

class Level_Board;
class NewBeltPackItem;
class NewBeltPackWidget;

class JumpLurcher {
public:
    virtual ~JumpLurcher() = default;
    // Whether the level holds what is looked for; may fill results with the points to show.
    virtual bool IsGoal(Level_Board* level, HintPointList& results) = 0;
};

class JumpLurcherSimpleHint : public JumpLurcher {
public:
    bool IsGoal(Level_Board* level, HintPointList& results) override;
};

class JumpLurcherPuzzleHint : public JumpLurcher {
public:
    bool IsGoal(Level_Board* level, HintPointList& results) override;
};

class JumpLurcherHumanHint : public JumpLurcher {
public:
    bool IsGoal(Level_Board* level, HintPointList& results) override;
};

// The levels a search may enter, by name.
using HintLevelMap = std::map<nstd::string, Level_Board*>;

// The level's hint points of one kind: items to use and objects to click, or, in character mode,
// the characters the location's hint script names. In developer mode the finds are reported.
bool CollectLevelHints(Level_Board* level, HintPointList& results, bool characterMode);

// The point that marks a belt-pack item in its slot.
HintPointPtr BeltPackHintPoint(const NewBeltPackWidget& beltPack, const NewBeltPackItem& item);

// True when a goal is reachable from the level through the levels of the map; results then hold
// the points of the first steps toward it and depth has grown by the number of jumps.
bool SearchHint(Level_Board* level, const HintLevelMap& levelMap, JumpLurcher* lurcher, std::int32_t& depth,
    HintPointList& results);

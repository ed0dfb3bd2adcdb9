#pragma once

// Finds something useful to point at when the player asks for a hint: the nearest level, counted
// in jumps, where a hint of the wanted kind exists, and the first steps toward it from where the
// player stands (objects that jump there, or belt-pack items that take the player there). Paths
// never enter a level twice; of all first steps, every one of the least distance is kept, the
// belt-pack items before the objects, each in its own order.

#include "Game/HintPoint.h"

#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>
#include <set>

// The location as the search sees it, level by level.
class HintSearchGraph {
public:
    // One way on from a level and the points that show it.
    struct Step {
        nstd::string level;
        HintPointList points;
    };

    // Whether the level holds what the search looks for; may fill results with its points.
    virtual bool IsGoal(const nstd::string& level, HintPointList& results) = 0;
    virtual bool IsPopup(const nstd::string& level) const = 0;
    // The full-screen level under the popups.
    virtual nstd::string GetCurrentLevel() const = 0;
    // The steps out of a level in the order they are preferred: belt-pack items, then objects.
    virtual void GetSteps(const nstd::string& level, vorn::vector<Step>& steps) = 0;
    // A search that started in a popup level closes it: its answer lies below.
    virtual void ClosePopup() = 0;

protected:
    ~HintSearchGraph() = default;
};

using HintLevelSet = std::set<nstd::string>;

// The seconds a point found from a popup level waits while the popup closes.
constexpr float kHintAfterPopupDelay = 0.7f;

// True when a goal is reachable from the level through the levels of the set; results then hold
// the points of the first steps (the level's own points when it is a goal itself), and depth has
// grown by the number of jumps. Each level's goal test and steps are asked for at most once.
bool SearchHint(HintSearchGraph& graph, const nstd::string& level, HintLevelSet levels, std::int32_t& depth,
    HintPointList& results);

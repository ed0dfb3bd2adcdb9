/*
 * A small in-memory graph stands in for a location, and a plain exhaustive search over the same
 * interface gives answers to compare with. A graph comes from the constructor or one of the three
 * shape builders; a test then sets goals, popups, items and the current level through the public
 * fields. The search asks the graph for goals, popups and steps by level name, and the graph turns
 * names back into indices into its vectors. Counters record these calls, so a test can also check
 * how much a search asked.
 */
#pragma once

// Small locations for the hint search: levels joined by object jumps and belt-pack items, and the
// search as it walks every path, to check the real one's answers against.

#include "Game/HintSearch.h"

#include "vorn/core/Format.h"

#include <map>
#include <random>
#include <string>
#include <vector>

namespace hint_testing {

class FakeLocation final : public HintSearchGraph {
public:
    struct Jump {
        int target;
        // An object that offers no hint points is no step.
        bool hasPoints;
    };
    struct Item {
        std::string id;
        int level;
    };

    static nstd::string Name(int level) { return vorn::Format("L%d", level); }

    explicit FakeLocation(int levels)
        : jumps(levels)
        , goals(levels, false)
        , popups(levels, false)
    {
    }

    // Chain: each level jumps to its neighbours. Star: level 0 and every other jump both ways.
    // Complete: every level jumps to every other.
    static FakeLocation Chain(int levels);
    static FakeLocation Star(int levels);
    static FakeLocation Complete(int levels);

    HintLevelSet AllLevels() const
    {
        HintLevelSet all;
        for (int i = 0; i < static_cast<int>(jumps.size()); ++i)
            all.insert(Name(i));
        return all;
    }

    // The call is counted before the goal is looked up, so misses count too. Results are left
    // alone on a miss.
    bool IsGoal(const nstd::string& level, HintPointList& results) override
    {
        ++goalTests;
        if (!goals[Index(level)])
            return false;
        results.push_back(Point("goal." + std::string(level.c_str())));
        return true;
    }
    bool IsPopup(const nstd::string& level) const override { return popups[Index(level)]; }
    // A negative current level stands for none and gives an empty name, which ReferenceSearch
    // takes as a dead end below a popup.
    nstd::string GetCurrentLevel() const override { return current < 0 ? nstd::string() : Name(current); }
    // Items are offered at every level and come before the jumps, which fixes the order of tied
    // points in an answer. An item may lead to the level asked about; ReferenceSearch drops such a
    // step because that level is already erased.
    void GetSteps(const nstd::string& level, vorn::vector<Step>& steps) override
    {
        ++stepQueries;
        for (const Item& item : items)
            steps.push_back(Step { Name(item.level), MakeList(Point("BeltPack." + item.id)) });
        const int from = Index(level);
        for (std::size_t k = 0; k < jumps[from].size(); ++k) {
            if (jumps[from][k].hasPoints) {
                // The number is the jump's place in the list, counting those without points, so
                // closing one jump does not rename the others.
                steps.push_back(Step { Name(jumps[from][k].target),
                    MakeList(Point(std::string(level.c_str()) + ".obj" + std::to_string(k))) });
            }
        }
    }
    void ClosePopup() override { ++popupsClosed; }

    std::vector<std::vector<Jump>> jumps;
    std::vector<bool> goals;
    std::vector<bool> popups;
    std::vector<Item> items;
    int current = 0;
    int goalTests = 0;
    int stepQueries = 0;
    int popupsClosed = 0;

private:
    // Skips the leading letter that Name writes, so "L12" gives 12. An empty name must not get
    // here, as std::stoi throws without digits.
    static int Index(const nstd::string& level) { return std::stoi(std::string(level.c_str() + 1)); }
    static HintPointPtr Point(const std::string& name)
    {
        HintPointPtr point(new HintPoint(name.c_str(), { 0, 0, 10, 10 }, 0, 0));
        point->kind = HintPoint::kKey;
        return point;
    }
    static HintPointList MakeList(const HintPointPtr& point)
    {
        HintPointList list;
        list.push_back(point);
        return list;
    }
};

inline FakeLocation FakeLocation::Chain(int levels)
{
    FakeLocation location(levels);
    // A middle level gets its way back first: in a chain of three, L1.obj0 leads to L0 and L1.obj1
    // to L2.
    for (int i = 0; i + 1 < levels; ++i) {
        location.jumps[i].push_back({ i + 1, true });
        location.jumps[i + 1].push_back({ i, true });
    }
    return location;
}

inline FakeLocation FakeLocation::Star(int levels)
{
    FakeLocation location(levels);
    for (int i = 1; i < levels; ++i) {
        location.jumps[0].push_back({ i, true });
        location.jumps[i].push_back({ 0, true });
    }
    return location;
}

inline FakeLocation FakeLocation::Complete(int levels)
{
    FakeLocation location(levels);
    for (int i = 0; i < levels; ++i) {
        for (int j = 0; j < levels; ++j) {
            // Leaving out the level itself shifts later targets down by one: from L0, obj6 leads
            // to L7.
            if (i != j)
                location.jumps[i].push_back({ j, true });
        }
    }
    return location;
}

// The search as it is described: every branch walks on with its own copy of the levels left,
// and every first step is searched to its end.
inline bool ReferenceSearch(HintSearchGraph& graph, const nstd::string& level, HintLevelSet levels,
    std::int32_t& depth, HintPointList& results)
{
    // The goal test comes before the popup test, so a goal inside a popup counts without going
    // below it.
    if (graph.IsGoal(level, results))
        return true;
    levels.erase(level);
    if (graph.IsPopup(level)) {
        const nstd::string current = graph.GetCurrentLevel();
        // Going below the popup adds no depth. The current level must not be a popup itself, or
        // this call would repeat without end.
        if (current.empty() || !ReferenceSearch(graph, current, levels, depth, results))
            return false;
        for (const HintPointPtr& point : results)
            point->delay = kHintAfterPopupDelay;
        return true;
    }
    std::int32_t best = -1;
    vorn::vector<HintSearchGraph::Step> steps;
    graph.GetSteps(level, steps);
    for (const HintSearchGraph::Step& step : steps) {
        if (!levels.count(step.level))
            continue;
        std::int32_t deeper = 0;
        // Only the depth of the deeper search is used; its points are dropped, since the answer
        // names the first step to take.
        HintPointList found;
        if (!ReferenceSearch(graph, step.level, levels, deeper, found))
            continue;
        // With depths 2, 1, 1 the second step clears the first one's points and the third adds its
        // own beside the second's.
        if (best < 0 || deeper < best) {
            best = deeper;
            results.clear();
        }
        if (deeper == best) {
            for (const HintPointPtr& point : step.points)
                results.push_back(point);
        }
    }
    if (best < 0)
        return false;
    // Adds to the caller's value, so depth has to start at 0; the extra one is the step taken from
    // this level.
    depth += best + 1;
    return true;
}

} // namespace hint_testing

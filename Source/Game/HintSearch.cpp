#include "Game/HintSearch.h"

#include <deque>
#include <map>

namespace {

// Goal tests and steps of every level the search looks at, each asked for once. A popup level
// leads where the current level leads: the search goes on from there.
class LevelCache {
public:
    explicit LevelCache(HintSearchGraph& graph)
        : mGraph(graph)
        , mCurrent(graph.GetCurrentLevel())
    {
    }

    bool IsGoal(const nstd::string& level)
    {
        if (OwnGoal(level))
            return true;
        return mGraph.IsPopup(level) && !mCurrent.empty() && OwnGoal(mCurrent);
    }

    const vorn::vector<HintSearchGraph::Step>& Steps(const nstd::string& level)
    {
        const nstd::string& from = mGraph.IsPopup(level) && !mCurrent.empty() ? mCurrent : level;
        auto found = mSteps.find(from);
        if (found == mSteps.end()) {
            found = mSteps.emplace(from, vorn::vector<HintSearchGraph::Step>()).first;
            mGraph.GetSteps(from, found->second);
        }
        return found->second;
    }

private:
    bool OwnGoal(const nstd::string& level)
    {
        auto found = mGoals.find(level);
        if (found == mGoals.end()) {
            HintPointList scratch;
            found = mGoals.emplace(level, mGraph.IsGoal(level, scratch)).first;
        }
        return found->second;
    }

    HintSearchGraph& mGraph;
    nstd::string mCurrent;
    std::map<nstd::string, bool> mGoals;
    std::map<nstd::string, vorn::vector<HintSearchGraph::Step>> mSteps;
};

// Jumps from each level of the set to the nearest goal, through levels of the set only; levels
// that reach none are left out. A shortest way never enters a level twice, so this is the least
// over the paths that the search may take.
std::map<nstd::string, std::int32_t> Distances(LevelCache& cache, const HintLevelSet& levels)
{
    std::map<nstd::string, vorn::vector<nstd::string>> into;
    std::map<nstd::string, std::int32_t> distance;
    std::deque<nstd::string> queue;
    for (const nstd::string& level : levels) {
        for (const HintSearchGraph::Step& step : cache.Steps(level)) {
            if (levels.count(step.level))
                into[step.level].push_back(level);
        }
        if (cache.IsGoal(level)) {
            distance[level] = 0;
            queue.push_back(level);
        }
    }
    while (!queue.empty()) {
        const nstd::string level = queue.front();
        queue.pop_front();
        for (const nstd::string& from : into[level]) {
            if (distance.emplace(from, distance[level] + 1).second)
                queue.push_back(from);
        }
    }
    return distance;
}

// The search from a level that is no goal itself, over the other levels of the set.
bool SearchSteps(HintSearchGraph& graph, const nstd::string& from, HintLevelSet& levels, std::int32_t& depth,
    HintPointList& results)
{
    levels.erase(from);
    LevelCache cache(graph);
    const std::map<nstd::string, std::int32_t> distance = Distances(cache, levels);
    std::int32_t best = -1;
    for (const HintSearchGraph::Step& step : cache.Steps(from)) {
        auto found = distance.find(step.level);
        if (found == distance.end())
            continue;
        // A nearer step replaces what was gathered; one as near joins it.
        if (best < 0 || found->second < best) {
            best = found->second;
            results.clear();
        }
        if (found->second == best) {
            for (const HintPointPtr& point : step.points)
                results.push_back(point);
        }
    }
    if (best < 0)
        return false;
    depth += best + 1;
    return true;
}

} // namespace

bool SearchHint(HintSearchGraph& graph, const nstd::string& level, HintLevelSet levels, std::int32_t& depth,
    HintPointList& results)
{
    if (graph.IsGoal(level, results))
        return true;
    levels.erase(level);
    if (!graph.IsPopup(level))
        return SearchSteps(graph, level, levels, depth, results);
    // From a popup level the way goes on from the level below it.
    const nstd::string current = graph.GetCurrentLevel();
    if (current.empty())
        return false;
    if (!graph.IsGoal(current, results) && !SearchSteps(graph, current, levels, depth, results))
        return false;
    graph.ClosePopup();
    for (const HintPointPtr& point : results)
        point->delay = kHintAfterPopupDelay;
    return true;
}

/*
 * Connects the hint search to the real levels. SearchHint wraps the start level, the level map and
 * the lurcher in a LevelGraph and hands that to the general search, which asks it for goals and
 * steps. The lurcher decides what a goal is, in two of the three kinds through CollectLevelHints,
 * which also gathers the points to show. The graph keeps references to all three, so it must not
 * outlive the call.
 */
#include "Game/JumpLurcher.h"

#include "Game/Game_Board.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "Game/NewBeltPackItem.h"
#include "Game/NewBeltPackWidget.h"
#include "GameObjects/GameEvents.h"
#include "GameObjects/GameObject.h"

#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"

#include <algorithm>

namespace {

NewBeltPackWidget* BeltPackOf(const Level_Board& level)
{
    return level.location && level.location->gameBoard ? level.location->gameBoard->mBeltPack.get() : nullptr;
}

// The location's levels as the search walks them.
class LevelGraph final : public HintSearchGraph {
public:
    LevelGraph(Level_Board& start, const HintLevelMap& levels, JumpLurcher& lurcher)
        : mStart(start)
        , mLevels(levels)
        , mLurcher(lurcher)
    {
    }

    bool IsGoal(const nstd::string& level, HintPointList& results) override
    {
        return mLurcher.IsGoal(Find(level), results);
    }

    bool IsPopup(const nstd::string& level) const override
    {
        // A level that cannot be found counts as no popup, and the search then treats it as an
        // ordinary level.
        const Level_Board* board = Find(level);
        return board && board->IsPopup();
    }

    nstd::string GetCurrentLevel() const override
    {
        // An empty name means that there is no current level; a search from a popup then ends
        // without a result.
        const Level_Board* current = mStart.location ? mStart.location->GetCurrentLevel() : nullptr;
        return current ? current->GetName() : nstd::string();
    }

    // Belt-pack items that take the player to a level first, then the jumps of the level's
    // active objects, each with the points that show it.
    void GetSteps(const nstd::string& level, vorn::vector<Step>& steps) override
    {
        const Level_Board* board = Find(level);
        if (!board)
            return;
        // These steps go in first because the search keeps equally near steps in the order given
        // here.
        if (const NewBeltPackWidget* beltPack = BeltPackOf(*board)) {
            for (int i = 0; i < beltPack->GetItemCount(); ++i) {
                const NewBeltPackItemPtr item = beltPack->GetItem(i);
                // An item without a level path leads nowhere and makes no step.
                if (!item || !item->Info() || item->Info()->level_path.empty())
                    continue;
                Step step { item->Info()->level_path, {} };
                step.points.push_back(BeltPackHintPoint(*beltPack, *item));
                steps.push_back(step);
            }
        }
        for (const GameObjectPtr& object : board->objects) {
            if (!object->IsEnabled() || object->IsFinished())
                continue;
            const GameObject::Reaction* mouseUp = GameObjects_Settings::FindState(object->GetReactions(), "MouseUp");
            if (!mouseUp)
                continue;
            // Each jump gets a query and a step of its own, so an object with jumps to two levels
            // can give two steps, each with the points for its own target.
            for (const GameEvent_JumpLevel& jump : mouseUp->body.events.jumps) {
                GameObject::HintOptions query;
                query.levelNames.insert(jump.level_name);
                query.jumpHints = true;
                Step step { jump.level_name, {} };
                object->CollectHints(query, step.points);
                step.points.erase(std::remove_if(step.points.begin(), step.points.end(),
                                      [](const HintPointPtr& point) { return point->kind != HintPoint::kJump; }),
                    step.points.end());
                // A jump with no jump point left is dropped: the search must not choose a way that
                // it has nothing to show for.
                if (!step.points.empty())
                    steps.push_back(step);
            }
        }
    }

    void ClosePopup() override
    {
        if (mStart.location)
            mStart.location->SetPopupLevel(nstd::string(), false);
    }

private:
    Level_Board* Find(const nstd::string& level) const
    {
        // The start level is matched first, so it is found even when the map lacks it. The
        // location is asked only for names that neither of these knows.
        if (level == mStart.GetName())
            return &mStart;
        auto found = mLevels.find(level);
        if (found != mLevels.end())
            return found->second;
        return mStart.location ? mStart.location->FindLevel(level) : nullptr;
    }

    Level_Board& mStart;
    const HintLevelMap& mLevels;
    JumpLurcher& mLurcher;
};

} // namespace

bool JumpLurcherSimpleHint::IsGoal(Level_Board* level, HintPointList& results)
{
    return CollectLevelHints(level, results, false);
}

bool JumpLurcherPuzzleHint::IsGoal(Level_Board* level, HintPointList&)
{
    // Adds no points: when the start level is itself the goal, the search succeeds and leaves the
    // results as the caller passed them.
    return level && level->puzzleMode;
}

bool JumpLurcherHumanHint::IsGoal(Level_Board* level, HintPointList& results)
{
    return CollectLevelHints(level, results, true);
}

// Gathers a level's points and keeps those of the wanted kind: characters in character mode,
// otherwise keys and two-point hints. True when at least one is left.
bool CollectLevelHints(Level_Board* level, HintPointList& results, bool characterMode)
{
    if (!level)
        return false;
    GameObject::HintOptions query;
    query.applyHints = !characterMode;
    query.selfHint = characterMode;
    query.jumpHints = true;
    if (characterMode) {
        const LocationHint::State* state = level->location ? level->location->locationHint.GetCurrentState() : nullptr;
        // The hint state's objects count only on the level that the state names; on another level
        // the query goes out without object names.
        if (state && state->level == level->GetName()) {
            for (const nstd::string& name : state->objects)
                query.objectNames.insert(QualifyName(name, level->GetName()));
        }
    }
    level->CollectHintPoints(query, results);
    const auto wrongKind = [characterMode](const HintPointPtr& point) {
        if (characterMode)
            return point->kind != HintPoint::kCharacter;
        return point->kind != HintPoint::kKey && point->kind != HintPoint::kTwoPoints;
    };
    // This filters the whole list, including points that were in it before the call.
    results.erase(std::remove_if(results.begin(), results.end(), wrongKind), results.end());
    if (results.empty())
        return false;
    // The report goes out whenever a level yields points, so also for levels that the search
    // merely tests on its way. A point with a source is listed as "name <- source".
    if (vorn::gDeveloperMode) {
        GameEvent_Success_Hint report;
        for (const HintPointPtr& point : results) {
            HintPointPtr source;
            point->GetSource(source);
            report.texts.push_back(source ? point->name + " <- " + source->name : point->name);
        }
        Zeth::RaiseEvent(report);
    }
    return true;
}

HintPointPtr BeltPackHintPoint(const NewBeltPackWidget& beltPack, const NewBeltPackItem& item)
{
    // The prefix is what BeltPackItemId looks for: an item "lamp" becomes "BeltPack.lamp", and
    // that function gives "lamp" back.
    HintPointPtr point(new HintPoint("BeltPack." + item.Info()->id, beltPack.SlotRect(item), 0, 1));
    point->kind = HintPoint::kKey;
    return point;
}

bool SearchHint(Level_Board* level, const HintLevelMap& levelMap, JumpLurcher* lurcher, std::int32_t& depth,
    HintPointList& results)
{
    if (!level || !lurcher)
        return false;
    LevelGraph graph(*level, levelMap, *lurcher);
    HintLevelSet names;
    // Only levels in the map can be passed through or reached. The start level need not be among
    // them, as the search takes it out of the set anyway.
    for (const auto& entry : levelMap)
        names.insert(entry.first);
    // The graph as first argument selects the general search. It adds to depth without resetting
    // it: a goal two jumps away raises 3 to 5.
    return SearchHint(graph, level->GetName(), names, depth, results);
}

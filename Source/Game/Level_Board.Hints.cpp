// The level's hints: the points it offers for a hint query, its automatic hint, and its own hint
// list that follows the play.

#include "Game/Level_Board.h"

#include "Game/Game_Board.h"
#include "Game/LocationBoard.h"
#include "Game/NewBeltPackWidget.h"

#include <algorithm>

// Works on a list of its own, so the shifting, filtering and sorting touch this level's points
// alone. Points already in results stay ahead of them, whatever their priority.
void Level_Board::CollectHintPoints(const GameObject::HintOptions& query, HintPointList& results) const
{
    HintPointList candidates;
    for (const GameObjectPtr& object : objects)
        object->CollectHints(query, candidates);
    // Shifts the objects' points by the popup's corner: with a corner of (312, 234), a point at
    // (10, 20) moves to (322, 254). This must precede the belt-pack points, whose slot rectangles
    // are not to be shifted.
    if (IsPopup()) {
        for (const HintPointPtr& point : candidates) {
            point->x += static_cast<float>(events.x);
            point->y += static_cast<float>(events.y);
        }
    }
    // The items in the belt pack, where two-point hints find the item they carry; an item only
    // marks the start of such a hint unless the query names it for the character hint.
    const NewBeltPackWidget* beltPack = location && location->gameBoard ? location->gameBoard->mBeltPack.get() : nullptr;
    for (int i = 0; beltPack && i < beltPack->GetItemCount(); ++i) {
        const NewBeltPackItemPtr item = beltPack->GetItem(i);
        if (!item || !item->Info())
            continue;
        const nstd::string name = "BeltPack." + item->Info()->id;
        const Quodle::TRect<int> rect = beltPack->SlotRect(*item);
        candidates.push_back(new HintPoint(name, rect, 0, 0));
        if (query.selfHint && query.objectNames.count(name)) {
            HintPointPtr character(new HintPoint(name, rect, 0, 0));
            character->kind = HintPoint::kCharacter;
            character->priority = 2;
            candidates.push_back(character);
        }
    }
    // Done once the list is complete, because a point's source may be a belt-pack item added last.
    for (const HintPointPtr& point : candidates)
        point->ResolveSource(candidates);
    const auto useless = [](const HintPointPtr& point) {
        HintPointPtr source;
        // Drops a point that is not shown, and one that expects a source when none was found.
        return !point->IsShown() || (point->GetSource(source) == HintPoint::kHasSource && !source);
    };
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), useless), candidates.end());
    // Points of equal priority keep their order, objects before belt-pack items.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const HintPointPtr& a, const HintPointPtr& b) { return a->GetPriority() > b->GetPriority(); });
    for (const HintPointPtr& point : candidates)
        results.push_back(point);
}

void Level_Board::ShowAutoHint()
{
    if (!location)
        return;
    HintPointList points;
    GameObject::HintOptions query;
    query.applyHints = true;
    CollectHintPoints(query, points);
    // The list is sorted, so the front point has the highest priority. Without points the track
    // hint is left alone.
    if (!points.empty())
        location->trackHint.Start(points.front(), entry.i_spy);
}

void Level_Board::RefreshHints()
{
    GameObject::HintOptions query;
    query.applyHints = query.selfHint = query.jumpHints = true;
    if (location) {
        for (const auto* list : { &location->levels, &location->popupLevels }) {
            for (const auto& level : *list) {
                // Levels in puzzle mode are kept out of the names given to the query.
                if (!level->puzzleMode)
                    query.levelNames.insert(level->GetName());
            }
        }
        const LocationHint::State* state = location->locationHint.GetCurrentState();
        if (state && state->level == GetName()) {
            // Qualified in the same way as the objects' names, so that the two can match.
            for (const nstd::string& name : state->objects)
                query.objectNames.insert(QualifyName(name, GetName()));
        }
    }
    HintPointList candidates;
    CollectHintPoints(query, candidates);
    MergeHintPoints(candidates, hints);
}

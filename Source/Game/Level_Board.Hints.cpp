#include "Game/Level_Board.h"

#include "Game/Game_Board.h"
#include "Game/JumpLurcher.h"
#include "Game/LocationBoard.h"
#include "Game/NewBeltPackWidget.h"

#include <algorithm>

void Level_Board::CollectHintPoints(const GameObject::HintOptions& query, HintPointList& results) const
{
    HintPointList candidates;
    for (const GameObjectPtr& object : objects)
        object->CollectHints(query, candidates);
    if (IsPopup()) {
        for (const HintPointPtr& point : candidates) {
            point->x += static_cast<float>(events.x);
            point->y += static_cast<float>(events.y);
        }
    }
    // The items in the belt pack, where two-point hints find the item they carry.
    const NewBeltPackWidget* beltPack = location && location->gameBoard ? location->gameBoard->mBeltPack.get() : nullptr;
    for (int i = 0; beltPack && i < beltPack->GetItemCount(); ++i) {
        const NewBeltPackItemPtr item = beltPack->GetItem(i);
        if (!item || !item->Info())
            continue;
        HintPointPtr point = BeltPackHintPoint(*beltPack, *item);
        candidates.push_back(point);
        if (query.selfHint && query.objectNames.count(point->name)) {
            HintPointPtr character = BeltPackHintPoint(*beltPack, *item);
            character->kind = HintPoint::kCharacter;
            character->priority = 2;
            candidates.push_back(character);
        }
    }
    for (const HintPointPtr& point : candidates)
        point->ResolveSource(candidates);
    const auto useless = [](const HintPointPtr& point) {
        HintPointPtr source;
        return !point->IsShown() || (point->GetSource(source) == HintPoint::kHasSource && !source);
    };
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), useless), candidates.end());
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
    if (!points.empty())
        location->trackHint.Start(points.front(), entry.i_spy);
}

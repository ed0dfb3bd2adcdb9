// The belt pack's queue of records from game content, run one at a time between actions, and the
// merge of complete parts into the item they make.

#include "Game/NewBeltPackWidget.h"

#include "Game/BeltPackActions.h"

#include "vorn/_zeth/sg/SGxNodeFindHelper.h"

#include <algorithm>

namespace {

constexpr std::int32_t kShowBar = 0;

} // namespace

void NewBeltPackWidget::OnEvent(GameEvent_BeltPack& event)
{
    mQueue.push_back(event);
    // The raiser learns how long the bar needs to come out (the hint waits that long).
    event.delay = mAutoHide ? SlideClock() : 0.0f;
}

void NewBeltPackWidget::SetAppearing(const nstd::string& id, int count)
{
    mAppearingId = id;
    mAppearCount = count;
}

void NewBeltPackWidget::ExecuteAction(const GameEvent_BeltPack& action)
{
    switch (action.action) {
    case kShowBar:
        HoldFromNow();
        break;
    case GameEvent_BeltPack::kBorn: {
        // An item the catalogue does not know cannot be shown.
        if (!FindCatalogueInfo(action.id))
            break;
        const NewBeltPackItemPtr held = FindItem(action.id);
        mPendingAppear = action.id;
        SetAppearing(action.id, held ? held->owned + 1 : 1);
        mAction = new Appear(*this, { kCentreX, kCentreY }, action.id);
        break;
    }
    case GameEvent_BeltPack::kBornNoPerformance:
        if (const NewBeltPackItemInfoPtr info = FindCatalogueInfo(action.id); info && !FindItem(action.id))
            AddItem(info, 1);
        break;
    case GameEvent_BeltPack::kDie:
        UseItem(action.id);
        break;
    case GameEvent_BeltPack::kAnimation:
        if (const NewBeltPackItemPtr item = FindItem(action.id); item && item->ScaleNode())
            Zeth::PlayAnimaByName(item->ScaleNode(), action.anima_name, action.play_rate);
        break;
    default:
        break;
    }
}

void NewBeltPackWidget::RunAppeared(const nstd::string& id)
{
    for (const auto& [item, actions] : mAppeared)
        if (item == id)
            actions->Execute();
}

void NewBeltPackWidget::DetectMerge()
{
    if (mAction || !IsCaptionOut())
        return;
    const auto candidate = [](const NewBeltPackItem& item) {
        return item.IsComplete() && item.Info()->mergeTarget >= 0 && item.owned >= item.Info()->count;
    };
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        if (!candidate(*mItems[i]))
            continue;
        // The first candidate of each target gathers them all; the bar holds a part once at most.
        const int target = mItems[i]->Info()->mergeTarget;
        bool tried = false;
        for (std::size_t j = 0; j < i && !tried; ++j)
            tried = candidate(*mItems[j]) && mItems[j]->Info()->mergeTarget == target;
        if (tried)
            continue;
        vorn::vector<nstd::string> parts;
        for (std::size_t j = i; j < mItems.size(); ++j)
            if (candidate(*mItems[j]) && mItems[j]->Info()->mergeTarget == target)
                parts.push_back(mItems[j]->Info()->id);
        const NewBeltPackItemInfoPtr& result = mCatalogue[static_cast<std::size_t>(target)];
        if (static_cast<int>(parts.size()) != result->partsNeeded)
            continue;
        const NewBeltPackItemPtr held = FindItem(result->id);
        mPendingAppear = result->id;
        SetAppearing(result->id, held ? held->owned + 1 : 1);
        mMergingParts = parts;
        mAction = new MergeItems(*this, parts, result->id, { kCentreX, kCentreY });
        return;
    }
}

void NewBeltPackWidget::RunQueue(float dt)
{
    for (GameEvent_BeltPack& record : mQueue)
        if (record.delay > 0.0f)
            record.delay -= dt;
    const auto ready = std::find_if(mQueue.begin(), mQueue.end(), [](const GameEvent_BeltPack& r) { return r.delay <= 0.0f; });
    if (ready == mQueue.end() || mAction || !IsCaptionOut())
        return;
    const GameEvent_BeltPack record = *ready;
    mQueue.erase(ready);
    ExecuteAction(record);
}

/*
 * Runs the belt pack's two item sequences, each advanced by Update. MergeItems sends its parts to
 * the merge point one at a time, and each arrival uses up that part and frees the way for the
 * next. The last arrival starts an Appear for the result, which shows the item, holds it for the
 * freeze time and flies it to its slot.
 */
#include "Game/BeltPackActions.h"

#include "GameApp.h"

#include "vorn/sound/SoundInstance.h"

#include <algorithm>

Appear::Appear(NewBeltPackWidget& bar, const TVector2<float>& at, const nstd::string& id)
    : BeltPackAction(bar)
    , mFreeze(bar.Settings().freezeTime)
    , mAt(at)
    , mId(id)
    , mItem(bar.FindItem(id))
{
    if (!mItem)
        bar.ClampScroll(true);
    else if (!bar.IsSlotVisible(id))
        bar.ScrollToItem(id, false);
}

// Returns false once stopped, when the catalogue has no such item, or when the item is complete.
// Until the bar has stopped scrolling nothing starts and the freeze time does not run.
bool Appear::Update(float dt)
{
    if (mStopped)
        return false;
    if (mBar.IsScrolling())
        return true;
    if (!mStarted) {
        mStarted = true;
        if (!mItem) {
            const NewBeltPackItemInfoPtr info = mBar.FindCatalogueInfo(mId);
            if (!info)
                return false;
            mItem = mBar.AddItem(info, 1);
            mNew = true;
        }
        mAppear = new ItemAppear(*mItem, mAt, mNew);
        mItem->AddAnima(mAppear);
        mBar.ShowCaption(mAt, mItem->Info()->tooltip);
        mBar.StartAppearParticles(mAt);
        if (mItem->Info()->sound_born) {
            if (GameApp* app = GameApp::Instance()) {
                vorn::sound::SoundInstancePtr sound;
                app->PlaySoundByName(sound, "SOUND_BELTPACK_APPLY_BORN", 0.0f, false, false);
            }
        }
        return true;
    }
    if (mItem->IsComplete())
        return false;
    if (mAppear && mAppear->IsDone()) {
        // The clamp makes the test for exactly zero reliable. A freeze of 1.0 with steps of 0.4
        // leaves 0.6, then 0.2, then 0, and the flight starts on that third step.
        mFreeze = std::max(mFreeze - dt, 0.0f);
        if (mFreeze == 0.0f) {
            mAppear->Stop();
            // Cleared so that this branch, and with it the flight and RunAppeared, happens only
            // once.
            mAppear = nullptr;
            const float start = mBar.Settings().scaleFinish;
            mItem->AddAnima(new FlyToBeltPack(*mItem, mAt, start, mBar.Settings().selectedScale));
            mBar.RunAppeared(mId);
            mBar.ClearPendingAppear();
            mBar.HideCaption();
        }
    }
    return true;
}

MergeItems::MergeItems(NewBeltPackWidget& bar, const vorn::vector<nstd::string>& parts, const nstd::string& result,
    const TVector2<float>& at)
    : BeltPackAction(bar)
    , mToArrive(parts)
    , mResult(result)
    , mAt(at)
{
    // Only the first part whose slot shows leaves here; the others queue in their order. With A
    // hidden and B and C visible, B leaves while A and C wait.
    for (const nstd::string& id : parts)
        if (mInFlight || !Send(id))
            mToSend.push_back(id);
}

bool MergeItems::Send(const nstd::string& id)
{
    const NewBeltPackItemPtr item = mBar.FindItem(id);
    if (!item || !mBar.IsSlotVisible(id))
        return false;
    item->AddAnima(new NewItemFlyToMerge(*item, *this, mAt));
    mInFlight = true;
    return true;
}

bool MergeItems::Update(float)
{
    if (mBar.IsScrolling() || mInFlight || mToSend.empty())
        return true;
    const nstd::string id = mToSend.front();
    // A part that cannot leave yet stays at the front, and is tried again once the scroll has
    // ended.
    if (Send(id))
        mToSend.erase(mToSend.begin());
    else
        mBar.ScrollToItem(id, false);
    return true;
}

void MergeItems::OnPartArrived(NewBeltPackItem& item, const TVector2<float>& at)
{
    const nstd::string id = item.Info()->id;
    const auto arriving = std::find(mToArrive.begin(), mToArrive.end(), id);
    // An item that is not awaited changes nothing, not even mInFlight.
    if (arriving == mToArrive.end())
        return;
    mBar.StartMergedParticles(at);
    mBar.UseItem(id);
    // Removes a single entry, so a part listed twice has to arrive twice before the result is
    // born.
    mToArrive.erase(arriving);
    mInFlight = false;
    if (mToArrive.empty())
        mBar.StartAction(new Appear(mBar, { NewBeltPackWidget::kCentreX, NewBeltPackWidget::kCentreY }, mResult));
}

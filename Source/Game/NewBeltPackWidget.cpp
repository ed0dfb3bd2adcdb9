/*
 * Keeps the bar's items, the piece in hand and the auto-hide lock, and advances the whole bar once
 * per update. UpdateF finishes the running action first, then eases the scroll and places each
 * item by its slot, so that items follow the scroll of the same frame. Only afterwards does it
 * slide the bar, correct the scroll, look for merges and run queued records. Items are found by id
 * for callers and by address for their slot, and a spent item leaves mItems while other code may
 * still hold it.
 */
#include "Game/NewBeltPackWidget.h"

#include "Gui/GuiWidgetVisitor.h"

#include "GameApp.h"

#include <algorithm>

NewBeltPackItemPtr NewBeltPackWidget::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return mItems[static_cast<std::size_t>(index)];
}

NewBeltPackItemPtr NewBeltPackWidget::FindItem(const nstd::string& id) const
{
    for (const NewBeltPackItemPtr& item : mItems)
        if (item->Info()->id == id)
            return item;
    return nullptr;
}

NewBeltPackItemInfoPtr NewBeltPackWidget::FindCatalogueInfo(const nstd::string& id) const
{
    const int index = FindCatalogueIndex(id);
    return index < 0 ? nullptr : mCatalogue[static_cast<std::size_t>(index)];
}

int NewBeltPackWidget::FindCatalogueIndex(const nstd::string& id) const
{
    for (std::size_t i = 0; i < mCatalogue.size(); ++i)
        if (mCatalogue[i]->id == id)
            return static_cast<int>(i);
    return -1;
}

// Compares addresses, not ids, and gives -1 for an item that has left the bar, which UpdateF
// relies on to skip it.
int NewBeltPackWidget::IndexOf(const NewBeltPackItem& item) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == &item)
            return static_cast<int>(i);
    return -1;
}

NewBeltPackItemPtr NewBeltPackWidget::AddItem(const NewBeltPackItemInfoPtr& info, int count)
{
    NewBeltPackItemPtr item(new NewBeltPackItem(info, mSettings, count));
    mItems.push_back(item);
    return item;
}

void NewBeltPackWidget::SelectItem(const nstd::string& id)
{
    if (id.empty()) {
        if (mSelected)
            mSelected->ReturnOne();
        mSelected = nullptr;
        return;
    }
    const NewBeltPackItemPtr item = FindItem(id);
    if (!item)
        return;
    // The old item gets its piece back before the new one gives its own; selecting the item
    // already in hand skips the return. An unknown id has left the hand unchanged above.
    if (mSelected && mSelected != item)
        mSelected->ReturnOne();
    mSelected = item;
    item->TakeOne();
}

void NewBeltPackWidget::UseItem(const nstd::string& id)
{
    const NewBeltPackItemPtr item = FindItem(id);
    if (!item)
        return;
    if (item->pointed) {
        item->pointed = false;
        if (mHovered == item)
            mHovered = nullptr;
    }
    item->Use();
    if (!item->IsSpent())
        return;
    // The hand lets go before the erase, or mSelected would go on pointing at an item that is no
    // longer in the bar.
    if (mSelected == item)
        SelectItem(nstd::string());
    mItems.erase(std::find(mItems.begin(), mItems.end(), item));
}

void NewBeltPackWidget::SetItemEnabled(const nstd::string& levelPath, bool enabled)
{
    HoldFromNow();
    // Only the first disable saves the setting, because mAutoHide is forced to false below: if it
    // was true, a second disable would otherwise save false and enabling could not bring true
    // back.
    if (!enabled && !mLockOverride)
        mSavedAutoHide = mAutoHide;
    mLockOverride = !enabled;
    mAutoHide = false;
    // The base version is called directly, since this class's own SetAutoHide takes another path
    // while mLockOverride is set.
    CMovingWidget::SetAutoHide(false);
    for (const NewBeltPackItemPtr& item : mItems) {
        if (!item->Info()->level_path.empty() && item->Info()->level_path == levelPath) {
            item->enabled = enabled;
            break;
        }
    }
    if (enabled) {
        mAutoHide = mSavedAutoHide;
        CMovingWidget::SetAutoHide(mSavedAutoHide);
        VisitLocks(!mSavedAutoHide);
    }
}

void NewBeltPackWidget::SetAutoHide(bool autoHide)
{
    if (HideRequested())
        return;
    // While a disabled jump item locks the bar, mAutoHide itself stays as it is; only the saved
    // value and the lock buttons change, and SetItemEnabled applies the saved value on enabling.
    if (!mLockOverride) {
        mAutoHide = autoHide;
        CMovingWidget::SetAutoHide(autoHide);
        VisitLocks(!autoHide);
        return;
    }
    mSavedAutoHide = mLockToggle;
    mLockToggle = !mLockToggle;
    VisitLocks(!mLockToggle);
}

void NewBeltPackWidget::VisitLocks(bool locked)
{
    LockButtonVisitor visitor(locked, nstd::string());
    for (const GuiNodeButtonPtr& button : mButtons)
        button->Accept(visitor);
}

void NewBeltPackWidget::AddedToManager(Quodle::WidgetManager* manager)
{
    SGxWidget::AddedToManager(manager);
    if (!mRestoredAppear.empty()) {
        RunAppeared(mRestoredAppear);
        mRestoredAppear.clear();
        mPendingAppear.clear();
    }
}

void NewBeltPackWidget::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    // Steps count hundredths of a second: a step of 2 gives 0.02 seconds.
    const float dt = step * 0.01f;
    UpdateSounds(dt);
    // Sounds are updated before this test and so go on during a pause, while everything below
    // stands still.
    if (const GameApp* app = GameApp::Instance(); app && app->IsPaused())
        return;
    if (mAction && !mAction->Update(dt)) {
        mAction = nullptr;
        mPendingAppear.clear();
        mAppearingId.clear();
        mAppearCount = 1;
        mMergingParts.clear();
    }
    UpdateScroll(dt);
    for (const GuiNodeButtonPtr& button : mButtons) {
        // The limits match those of ScrollBy: with 8 items and 5 visible, the right button goes
        // dead at mFirst 3, where one more step would be refused.
        if (button->Name() == "left")
            button->SetDisabled(mFirst < 1);
        else if (button->Name() == "right")
            button->SetDisabled(GetItemCount() - mFirst <= mSettings.visibleSlots);
    }
    bool incomplete = false;
    // Items may leave the bar while they update (a merged part is used up as it arrives).
    mUpdating = mItems;
    const Quodle::TPoint<int> origin = GetAbsPos();
    for (const NewBeltPackItemPtr& item : mUpdating) {
        const int index = IndexOf(*item);
        if (index < 0)
            continue;
        const TVector2<float> slot = SlotCentre(index);
        item->Update(dt, { slot.x + static_cast<float>(origin.mX), slot.y + static_cast<float>(origin.mY) });
        incomplete = incomplete || !item->IsComplete();
    }
    // The copy held references to the items; clearing it lets those used up during the loop go.
    mUpdating.clear();
    // The bar stays out while items arrive or merge, so that their slots can show.
    Move(dt, incomplete || mAction, mSelected != nullptr);
    UpdateHover();
    ClampScroll(false);
    DetectMerge();
    RunQueue(dt);
    UpdateCaption(dt);
}

void NewBeltPackWidget::Resize(int x, int y, int width, int height)
{
    SGxWidget::Resize(x, y, width, height);
}

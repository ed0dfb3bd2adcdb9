#pragma once

// The belt pack: the inventory bar of a location, a strip of item slots at the edge of the game
// screen that slides out of view when not in use. It shows the items the player holds, scrolls
// them, lets the player pick one up for the level's cursor, takes the player to other levels with
// jump items, and animates items that are born, fly into the bar and merge. Game content drives it
// with GameEvent_BeltPack, whose records it queues and runs one at a time; it saves its contents
// with the location.

#include "Game/BeltPackSettings.h"
#include "Game/CMovingWidget.h"
#include "Game/NewBeltPackItem.h"
#include "Game/NewBeltPackItemInfo.h"
#include "GameObjects/GameEvent.h"
#include "GameObjects/GameEvents.h"
#include "Gui/GuiNodeButton.h"

#include "gamelib/BaseAnimaSoundable.h"
#include "vorn/_zeth/psys/LoadParticleSystemFile.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/Subscriber.h"

#include <utility>

class NewBeltPackWidget : public Zeth::SGxWidget<CMovingWidget>,
                          public BaseAnimaSoundable,
                          public Zeth::Subscriber<GameEvent_BeltPack>,
                          public Gui_ButtonParent {
public:
    // What the bar does now: an item being born, or parts merging; at most one at a time.
    class BeltPackAction : public Zeth::GCRefable {
    public:
        explicit BeltPackAction(NewBeltPackWidget& bar)
            : mBar(bar)
        {
        }
        // Seconds; false once it has ended.
        virtual bool Update(float dt) = 0;
        virtual void Stop() { }

    protected:
        NewBeltPackWidget& mBar;
    };
    using BeltPackActionPtr = boost::intrusive_ptr<BeltPackAction>;

    // The screen's centre, where items are born and parts merge.
    static constexpr float kCentreX = 512.0f;
    static constexpr float kCentreY = 384.0f;

    // Reads "locations/!BeltPack/BeltPack.xml" for the location's items and restores the bar from
    // the location's saved state.
    explicit NewBeltPackWidget(const nstd::string& locationName);
    ~NewBeltPackWidget() override;

    NewBeltPackItemPtr GetItem(int index) const;
    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    int GetSlotWidth() const { return mSettings.slotWidth; }
    // The square of the item's slot, where hints mark it.
    Quodle::TRect<int> SlotRect(const NewBeltPackItem& item) const
    {
        return { static_cast<int>(item.SlotPosition().x), static_cast<int>(item.SlotPosition().y), GetSlotWidth(),
            GetSlotWidth() };
    }
    // An empty id puts the item in hand back into the bar; otherwise that item gives one piece
    // to the hand.
    void SelectItem(const nstd::string& id);
    const NewBeltPackItemPtr& GetSelectedItem() const { return mSelected; }
    const NewBeltPackItemPtr& GetHoveredItem() const { return mHovered; }
    // Brings the item's slot into view; false while scrolling, for an unknown item or one in view.
    bool ScrollToItem(const nstd::string& id, bool instant);
    // False while the bar hides by itself.
    bool IsItemInView(const nstd::string& id) const;
    // Whether the item's slot shows, whatever the bar's sliding does.
    bool IsSlotVisible(const nstd::string& id) const;
    // Locks the bar in view while the jump item of that level is disabled.
    void SetItemEnabled(const nstd::string& levelPath, bool enabled);
    void SaveState();
    // Texts and points of the items' names for the game board to draw: every item at its slot, or
    // only the one that has the player's attention: the item in hand at the pointer (a screen
    // point), else the one under the mouse at its slot.
    void CollectTooltips(vorn::vector<nstd::string>& texts, vorn::vector<Quodle::TPoint<int>>& points, bool all,
        const Quodle::TPoint<int>& pointer) const;

    NewBeltPackItemPtr FindItem(const nstd::string& id) const;
    NewBeltPackItemInfoPtr FindCatalogueInfo(const nstd::string& id) const;
    int FindCatalogueIndex(const nstd::string& id) const;
    const vorn::vector<NewBeltPackItemInfoPtr>& Catalogue() const { return mCatalogue; }
    // One piece of the item, or all of it, is used; a spent item leaves the bar.
    void UseItem(const nstd::string& id);
    // Runs a record of GameEvent_BeltPack now.
    void ExecuteAction(const GameEvent_BeltPack& action);
    const vorn::vector<GameEvent_BeltPack>& ActionQueue() const { return mQueue; }
    bool IsActionRunning() const { return mAction != nullptr; }
    // Nothing waits, runs or scrolls in the bar: the game board then shows the hand's cursors.
    bool IsIdle() const { return mQueue.empty() && !mAction && !IsScrolling(); }
    bool IsScrolling() const { return mScroll != TargetScroll(); }
    int FirstVisibleSlot() const { return mFirst; }
    float ScrollOffset() const { return mScroll; }
    bool IsAutoHide() const { return mAutoHide; }
    const BeltPackSettings& Settings() const { return mSettings; }
    const vorn::vector<GuiNodeButtonPtr>& Buttons() const { return mButtons; }

    // Slot geometry: the slot's centre in the bar, and whether it shows.
    TVector2<float> SlotCentre(int index) const;
    bool IsSlotIndexVisible(int index) const;
    void ScrollBy(int n);
    // With toEnd, makes room for an item about to arrive at the end.
    void ClampScroll(bool toEnd);

    // For the actions and animations.
    void StartAction(const BeltPackActionPtr& action) { mAction = action; }
    NewBeltPackItemPtr AddItem(const NewBeltPackItemInfoPtr& info, int count);
    void ShowCaption(const TVector2<float>& at, const nstd::string& text);
    void HideCaption();
    bool IsCaptionOut() const { return !mCaption.in && mCaption.time == 0.0f; }
    // A particle system of the belt pack's description at a point of the screen.
    void StartAppearParticles(const TVector2<float>& at);
    void StartMergedParticles(const TVector2<float>& at);
    void RunAppeared(const nstd::string& id);
    void ClearPendingAppear() { mPendingAppear.clear(); }
    // The id of the item being born or merged, and the count it will have.
    void SetAppearing(const nstd::string& id, int count);

    void OnEvent(GameEvent_BeltPack& event) override;
    void OnButton(const nstd::string& name) override;
    void SetAutoHide(bool autoHide) override;

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;

private:
    // The name of an item born into the bar, under it, fading in and out.
    struct Caption {
        boost::intrusive_ptr<Zeth::SGxVisibility> root;
        boost::intrusive_ptr<Zeth::SGxPosition> position;
        Zeth::SGxNodePtr object;
        bool in = false;
        float time = 0.0f;
        float fadeIn = 0.3f;
        float fadeOut = 0.3f;
    };

    void ReadDescription(VFS::IOArchive& archive);
    void ReadItems(VFS::IOArchive& archive);
    void RestoreState();
    float TargetScroll() const { return -static_cast<float>(mFirst * mSettings.slotWidth); }
    void UpdateScroll(float dt);
    NewBeltPackItemPtr ItemAt(int x, int y) const;
    int IndexOf(const NewBeltPackItem& item) const;
    void UpdateHover();
    void DropHover();
    void DetectMerge();
    void RunQueue(float dt);
    void UpdateCaption(float dt);
    void StartParticles(const Zeth::particle_system_source& particles, const TVector2<float>& at, float depth);
    void VisitLocks(bool locked);

    Zeth::particle_system_source mAppearParticles;
    Zeth::particle_system_source mMergedParticles;
    BeltPackSettings mSettings;
    vorn::vector<NewBeltPackItemInfoPtr> mCatalogue;
    vorn::vector<NewBeltPackItemPtr> mItems;
    Quodle::TPoint<int> mMouse { -1, -1 };
    float mScroll = 0.0f;
    int mFirst = 0;
    vorn::vector<GameEvent_BeltPack> mQueue;
    nstd::string mLocation;
    vorn::vector<GuiNodeButtonPtr> mButtons;
    boost::intrusive_ptr<Zeth::SGxPosition> mBack;
    boost::intrusive_ptr<Zeth::SGxPosition> mFront;
    boost::intrusive_ptr<Zeth::SGxVecGroup> mEffects;
    // Rebuilt every frame: the pictures at rest in the slots, and those on their way, both placed
    // in screen coordinates.
    boost::intrusive_ptr<Zeth::SGxVecGroup> mResting;
    boost::intrusive_ptr<Zeth::SGxVecGroup> mMoving;
    boost::intrusive_ptr<Zeth::SGxPosition> mRestingPlace;
    boost::intrusive_ptr<Zeth::SGxPosition> mMovingPlace;
    vorn::vector<NewBeltPackItemPtr> mUpdating;
    NewBeltPackItemPtr mHovered;
    NewBeltPackItemPtr mSelected;
    Caption mCaption;
    BeltPackActionPtr mAction;
    nstd::string mPendingAppear;
    // Saved while an item was being born: its Appeared actions run when the bar is first shown.
    nstd::string mRestoredAppear;
    nstd::string mAppearingId;
    int mAppearCount = 1;
    vorn::vector<nstd::string> mMergingParts;
    bool mLockOverride = false;
    bool mSavedAutoHide = true;
    bool mLockToggle = false;
    bool mAutoHide = false;
    vorn::vector<std::pair<nstd::string, boost::intrusive_ptr<GameEvents>>> mAppeared;
};

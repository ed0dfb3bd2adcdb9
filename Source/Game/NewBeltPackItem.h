#pragma once

// An item in the belt pack: its picture under position, scale, turn and visibility nodes, the
// pieces the player owns and the pieces the bar shows (pieces still flying in, or in the player's
// hand, are not shown), and the animations that run on it.

#include "Game/BeltPackSettings.h"
#include "Game/NewBeltPackItemInfo.h"

#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

class NewBeltPackItem : public Zeth::GCRefable {
public:
    // A picture of the item that moves on its own (a piece appearing or flying), over the item's
    // object under a position, scale, turn and visibility node of its own.
    class Anima : public Zeth::GCRefable {
    public:
        explicit Anima(NewBeltPackItem& item);
        // Seconds; false once it has ended.
        virtual bool Update(float dt) = 0;
        // After the last Update.
        virtual void Finish() { }
        // Null when the item has no picture.
        Zeth::SGxNodePtr Picture() const { return mPosition; }

    protected:
        void Place(const TVector2<float>& at, float scaleX, float scaleY);

        NewBeltPackItem& mItem;
        boost::intrusive_ptr<Zeth::SGxVisibility> mVisibility;
        boost::intrusive_ptr<Zeth::SGx2dScreenOri> mRotation;
        boost::intrusive_ptr<Zeth::SGx2dScreenScale> mScale;
        boost::intrusive_ptr<Zeth::SGxPosition> mPosition;
    };
    using AnimaPtr = boost::intrusive_ptr<Anima>;

    // The picture is the catalogue entry's object in "locations/!BeltPack"; without it the item is
    // not drawn, but it counts all the same.
    NewBeltPackItem(const NewBeltPackItemInfoPtr& info, const BeltPackSettings& settings, int count);

    // Seconds; slot: the centre of the item's slot on the screen.
    void Update(float dt, const TVector2<float>& slot);
    // An animation added while the item updates starts with the next frame.
    void AddAnima(const AnimaPtr& anima) { mAnimas.push_back(anima); }
    bool IsAnimating() const { return !mAnimas.empty() || mUpdating > 0; }
    const vorn::vector<AnimaPtr>& Animas() const { return mAnimas; }

    bool IsComplete() const { return shown >= 1 && shown == owned; }
    bool IsSpent() const { return owned < 1 && !IsAnimating(); }
    // One piece into the player's hand, and back.
    void TakeOne();
    void ReturnOne() { ++shown; }
    void Use();
    // "2/ 3" while pieces are missing, the count of a pile, or nothing.
    nstd::string CountText() const;

    const NewBeltPackItemInfoPtr& Info() const { return mInfo; }
    const BeltPackSettings& Settings() const { return mSettings; }
    // The picture at rest in its slot; null without a picture.
    Zeth::SGxPosition* PositionNode() const { return mPosition.get(); }
    Zeth::SGx2dScreenScale* ScaleNode() const { return mScale.get(); }
    const Zeth::SGxNodePtr& ObjectNode() const { return mObject; }
    Zeth::SGxPosition* JumpNode() const { return mJump.get(); }
    // The slot's centre on the screen (moved for jump items).
    const TVector2<float>& SlotPosition() const { return mSlot; }

    bool pointed = false;
    bool enabled = true;
    std::int32_t owned;
    std::int32_t shown;
    // Pieces of a merging part that have reached the merge point.
    std::int32_t piecesArrived = 0;

private:
    vorn::vector<AnimaPtr> mAnimas;
    int mUpdating = 0; // animations taken out of the list while they update
    Zeth::SGxNodePtr mObject;
    boost::intrusive_ptr<Zeth::SGx2dScreenScale> mScale;
    boost::intrusive_ptr<Zeth::SGxPosition> mPosition;
    boost::intrusive_ptr<Zeth::SGxPosition> mJump;
    NewBeltPackItemInfoPtr mInfo;
    TVector2<float> mSlot { 0.0f, 0.0f };
    const BeltPackSettings& mSettings;
};

using NewBeltPackItemPtr = boost::intrusive_ptr<NewBeltPackItem>;

// The folder of the belt pack's description and item objects.
inline constexpr const char* kBeltPackFolder = "locations/!BeltPack/";

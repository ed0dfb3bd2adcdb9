#pragma once

// The movements of belt-pack pieces: an item appearing in mid-screen (ItemAppear), a piece flying
// into its slot (FlyToBeltPack), and a piece of a merging part flying to the merge point
// (NewItemFlyToMerge). Both flights follow a curve that leaves sideways and arrives from above or
// below, eased at both ends.

#include "Game/NewBeltPackItem.h"

#include "vorn/core/TVector2.h"

// A cubic curve from start to end whose inner points keep it on the 1024 x 768 screen.
class BeltPackFlightPath {
public:
    void Set(const TVector2<float>& start, const TVector2<float>& end);
    // At eased progress s, 0 to 1.
    TVector2<float> At(float s) const;
    float Length() const { return mLength; }

    // 3u^2 - 2u^3 of u, held to 0..1.
    static float Eased(float u);

private:
    TVector2<float> mPoints[4];
    float mLength = 0.0f;
};

class ItemAppear : public NewBeltPackItem::Anima {
public:
    // A new item gives its piece away until it lands; an item already held owns one piece more.
    ItemAppear(NewBeltPackItem& item, const TVector2<float>& at, bool isNew);

    bool Update(float dt) override;
    bool IsDone() const { return mDone; }
    void Stop() { mStopped = true; }

private:
    float mElapsed = 0.0f;
    TVector2<float> mAt;
    bool mDone = false;
    bool mStopped = false;
};

class FlyToBeltPack : public NewBeltPackItem::Anima {
public:
    // The item's slot is the end, wherever it has moved by then.
    FlyToBeltPack(NewBeltPackItem& item, const TVector2<float>& start, float startScale, float endScale);

    bool Update(float dt) override;
    void Finish() override { ++mItem.shown; }

    float Duration() const { return mDuration; }

private:
    BeltPackFlightPath mPath;
    TVector2<float> mStart;
    float mDuration;
    float mElapsed = 0.0f;
    float mBump;
    float mStartScale;
    float mEndScale;
};

// Told when every piece of a part has reached the merge point.
class MergeItemsParent {
public:
    virtual void OnPartArrived(NewBeltPackItem& item, const TVector2<float>& at) = 0;

protected:
    ~MergeItemsParent() = default;
};

class NewItemFlyToMerge : public NewBeltPackItem::Anima {
public:
    // Takes one piece of the item with it; later pieces fly faster.
    NewItemFlyToMerge(NewBeltPackItem& item, MergeItemsParent& parent, const TVector2<float>& target);

    bool Update(float dt) override;
    void Finish() override;

    float Duration() const { return mDuration; }
    float Spin() const { return mSpin; }

private:
    BeltPackFlightPath mPath;
    TVector2<float> mTarget;
    float mBump;
    float mDuration;
    float mElapsed = 0.0f;
    float mSpin;
    float mNextPiece;
    MergeItemsParent& mParent;
};

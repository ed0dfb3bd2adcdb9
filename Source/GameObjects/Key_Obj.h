#pragma once

// A collecting object that shows its items as a ring of small circles around it: each circle
// holds the picture of an item it waits for or has been given. The ring opens on a click with
// empty hands and while one of its items is held; a held item is dropped on its circle.

#include "GameObjects/Collect_Obj.h"
#include "GameObjects/SmallCirle.h"

#include "vorn/core/Subscriber.h"

class Key_Obj : public Collect_Obj, public Zeth::Subscriber<GameEvent_isSelected> {
public:
    Key_Obj();

    bool IsGlowing() const override;
    void OnDevClick() override;
    void LoadResources() override;
    void ReleaseResources() override;
    void Update(float dt) override;
    void SaveProgress(Progress& progress) const override;
    void LoadProgress(const Progress& progress) override;
    void ReadParams(VFS::IOArchive& archive) override;

    void GetTooltip(nstd::string& text, const TVector2<float>* point) const override;
    int GetCursorId() const override;
    bool OnMouseUp(GameObj_SelectionManager& manager, int button) override;
    bool IsClickable(const TVector2<float>& point) const override;
    bool CanTakeItem(const nstd::string& itemName, const TVector2<float>& point) override;

    using GameObject::OnEvent;
    void OnEvent(GameEvent_isSelected& event) override;

    bool IsOpen() const { return mOpen; }
    float GetOpening() const { return mOpening; }
    const vorn::vector<SmallCirlePtr>& GetCircles() const { return mCircles; }
    float GetBigCircleRadius() const { return mBigRadius; }
    float GetSmallCircleRadius() const { return mSmallRadius; }
    // Where circle i stands at the ring's current opening.
    TVector2<float> CirclePoint(std::size_t index) const;

private:
    // Shown: opened or one of its items in hand, on a visible object.
    bool IsRingShown() const;
    // The ring is shown on an object that can still be played.
    bool IsRingActive() const;
    TVector2<float> Centre() const;
    // 0.35 closed to 1 open.
    static float OpeningScale(float opening);
    // Circle i at an opening: while the ring opens the circles swing round by up to half a turn
    // and move out by up to 120 pixels into their places.
    TVector2<float> CircleAt(std::size_t index, float opening) const;
    bool IsOnSmallCircle(std::size_t index, const TVector2<float>& point) const;
    bool IsOnBigCircle(const TVector2<float>& point) const;
    // The circle the item is dropped on; -1 when none takes it.
    int FindCircle(const nstd::string& itemName, const TVector2<float>& point) const;
    void UpdateRing(float dt);

    int mStartAngle = 30;
    TVector2<float> mOffset { 0.0f, 0.0f };
    // Radians between neighbouring circles.
    float mStep = 0.71f;
    int mRingRadius = 103;
    // 0 closed to 255 open.
    float mOpening = 0.0f;
    vorn::vector<SmallCirlePtr> mCircles;
    RingSprite mBigCircle;
    float mBigRadius = 0.0f;
    float mSmallRadius = 0.0f;
    // The pointer was on the big circle at its last test: the object's cursor shows there.
    mutable bool mOnBigCircle = false;
    bool mOpen = false;
    bool mItemInHand = false;
};

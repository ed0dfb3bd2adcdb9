#pragma once

// An object the player takes with the mouse and moves: freely with the pointer, or as a control
// (a wheel to turn, a lever or slider to pull) whose place along a circle or a line sets a progress
// from 0 to 1 that drives the object's animation time or picks one of its states.

#include "GameObjects/GameObject.h"

#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/core/TPoint.h"

class Drag_Obj : public GameObject {
public:
    enum Flags : std::uint32_t {
        kAnimationControl = 1,
        kStateControl = 2,
        kRadiusDrag = 4,
        kRadiusDragFromLastPoint = 8,
        kLinearDrag = 16,
        kDontLoadProgress = 32,
    };

    void LoadResources() override;
    void SetSceneObject(const Object_ContainerPtr& sceneObject) override;
    void InitInLevel(GameObjectLevel& level) override;
    void SaveProgress(Progress& progress) const override;
    void LoadProgress(const Progress& progress) override;
    void ReadParams(VFS::IOArchive& archive) override;
    void Finish() override;

    bool OnMouseUp(GameObj_SelectionManager& manager, int button) override;
    void DrawOutline(Quodle::Graphics& g, const TVector2<int>& offset, bool onlyEnabled) override;
    void DragTo(const TVector2<float>& point, const TVector2<float>& delta) override;
    void OnPress(const TVector2<float>& point) override;
    SelectMode GetSelectMode() const override { return kTakenInHand; }

    // A progress outside [0, 1] changes nothing.
    void SetProgress(float progress);
    // The pointer's angle about the object as a progress: 1 straight above (with no angle
    // offset), growing clockwise.
    float ProgressAt(const TVector2<float>& point) const;

    float GetProgress() const { return mProgress; }
    std::uint32_t GetFlags() const { return mFlags; }
    const Quodle::TPoint<int>& GetStateRange() const { return mStateRange; }

private:
    void FindAnimationControl();

    bool mMoveWithPointer = true;
    bool mControl = false;
    int mAngleOffset = 0;
    float mProgress = 0.0f;
    float mPressProgress = 0.0f;
    float mStartProgress = 0.0f;
    float mLength = 0.0f;
    // Degrees: the direction of a linear drag.
    float mDragAngle = 0.0f;
    std::uint32_t mFlags = 0;
    Quodle::TPoint<int> mStateRange { 0, 0 };
    TVector2<float> mPressPoint { -1.0f, -1.0f };
    TVector2<float> mLastPoint { -1.0f, -1.0f };
    boost::intrusive_ptr<Zeth::AnimaControl> mAnimation;
};

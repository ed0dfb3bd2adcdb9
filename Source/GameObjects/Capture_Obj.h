#pragma once

// An object the player takes in hand to catch another one with: released over an object whose
// capture list names it, it holds that object, drawn over it in a look of its own, until a click,
// a decapture (at once or after its delay) or its completion lets it go.

#include "GameObjects/GameObject.h"
#include "GameObjects/HeldView.h"

class Capture_Obj : public GameObject, public Zeth::Subscriber<GameEvent_Decapture> {
public:
    Capture_Obj();

    bool HitTest(const TVector2<float>& point) const override;
    void UpdateFade(float dt) override;
    void LoadResources() override;
    void ReleaseResources() override;
    void InitInLevel(GameObjectLevel& level) override;
    void Update(float dt) override;
    void SaveProgress(Progress& progress) const override;
    void LoadProgress(const Progress& progress) override;
    void ReadParams(VFS::IOArchive& archive) override;
    void SetDone() override;
    void Finish() override;

    bool OnMouseUp(GameObj_SelectionManager& manager, int button) override;
    boost::intrusive_ptr<Zeth::SGxNode> GetHeldNode() const override;
    Quodle::TRect<int> GetRect() const override;
    bool Select() override;
    void OnDeselect() override;
    void UseOn(GameObj_SelectionManager& manager, Selectable* target) override;
    nstd::string GetCapturedName() const override { return mCapturedName; }

    using GameObject::OnEvent;
    void OnEvent(GameEvent_Decapture& event) override;

    bool IsHeld() const { return mHeld; }
    // The object it holds now; null when none.
    Selectable* GetCaptured() const { return mCapturing ? mCapturedObject : nullptr; }
    const HeldView& GetCapturedView() const { return mCapturedView; }

private:
    // Lets the held object go; it stays remembered.
    void Release();
    // The captured look lies just in front of the object it holds.
    Vector3 CapturedViewPosition() const;

    TVector2<float> mHeldPos { 0.0f, 0.0f };
    TVector2<float> mCapturedPos { 0.0f, 0.0f };
    nstd::string mHeldName;
    nstd::string mCapturedViewName;
    bool mReleaseWhenDone = false;
    bool mDeselect = false;
    bool mDeselectOnLastCaptured = false;
    vorn::vector<GameEvent_Decapture> mPendingReleases;
    HeldView mHeldView;
    HeldView mCapturedView;
    Selectable* mCapturedObject = nullptr;
    nstd::string mCapturedName;
    bool mCapturing = false;
};

#pragma once

// An object the player picks up and carries to where it is used: taken in hand by a click, it
// shows its second look at the pointer instead of its own, and leaves the hand when it is done.

#include "GameObjects/GameObject.h"
#include "GameObjects/HeldView.h"

class Apply_Obj : public GameObject {
public:
    Apply_Obj();

    void UpdateFade(float dt) override;
    void LoadResources() override;
    void ReleaseResources() override;
    void ReadParams(VFS::IOArchive& archive) override;
    void Finish() override;

    bool OnMouseUp(GameObj_SelectionManager& manager, int button) override;
    boost::intrusive_ptr<Zeth::SGxNode> GetHeldNode() const override;
    Quodle::TRect<int> GetRect() const override;
    bool Select() override;
    void OnDeselect() override;
    void UseOn(GameObj_SelectionManager& manager, Selectable* target) override;
    SelectMode GetSelectMode() const override { return kTakenInHand; }

    bool IsHeld() const { return mHeld; }

    // Taking the object out of a close-up whose "close" is set closes that close-up.
    static void CloseCloseUpOnTake(const GameObject& object);
    // The object's second look named by "_m" (or its short name + "_m") in the level folder.
    static void LoadView(HeldView& view, const GameObject& object, const nstd::string& name,
        const nstd::string& suffix, const TVector2<float>& picturePos);

private:
    TVector2<float> mHeldPos { 0.0f, 0.0f };
    nstd::string mHeldName;
    bool mDeselect = false;
    HeldView mHeldView;
};

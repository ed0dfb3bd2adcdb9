/*
 * Lets one object catch and hold another. UseOn offers it to a target, and once accepted the pair
 * mCapturedObject and mCapturing describes the hold: the pointer remembers the target, the flag
 * says whether it is held now. Release clears only the flag, which lets OnDeselect take the same
 * target again; SetDone clears the pointer too. UpdateFade, GetRect and HitTest choose between the
 * own, held and captured looks from this state.
 */
#include "GameObjects/Capture_Obj.h"

#include "GameObjects/Apply_Obj.h"
#include "GameObjects/GameObjectLevel.h"

#include "Game/GameObj_SelectionManager.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/IOArchive.h"

#include <algorithm>

namespace {

constexpr float kCapturedViewDepth = 0.1f;
// A picture held over an object is hit by a small square around the pointer.
constexpr int kPictureHitSize = 6;

// The comparisons are strict, so rectangles that merely touch do not overlap: one from 0 with
// width 6 and one starting at 6 fail on 6 < 6.
bool Overlap(const Quodle::TRect<int>& a, const Quodle::TRect<int>& b)
{
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so an empty
// rectangle contains no point.
bool Contains(const Quodle::TRect<int>& rect, const TVector2<float>& point)
{
    return point.x >= static_cast<float>(rect.mX) && point.x < static_cast<float>(rect.mX + rect.mWidth)
        && point.y >= static_cast<float>(rect.mY) && point.y < static_cast<float>(rect.mY + rect.mHeight);
}

} // namespace

Capture_Obj::Capture_Obj()
{
    mOutlineColor = Zeth::Color(255, 127, 36, 255);
    Zeth::Generator<GameEvent_Decapture>::Connect(this);
}

void Capture_Obj::Release()
{
    // Makes a repeated call harmless: the target hears of its release once for each hold.
    if (!mCapturedObject || !mCapturing)
        return;
    mCapturedObject->OnCapture(this, false);
    mCapturing = false;
}

// Needs mCapturedObject to be set, though not mCapturing, as SetDone calls it after the release. A
// smaller z is nearer: a target at 5.0 puts the look at 4.9.
Vector3 Capture_Obj::CapturedViewPosition() const
{
    const Vector3 target = mCapturedObject->GetPos();
    return { target.x, target.y, target.z - kCapturedViewDepth };
}

void Capture_Obj::InitInLevel(GameObjectLevel& level)
{
    GameObject::InitInLevel(level);
    if (!mCapturedName.empty())
        mCapturedName = QualifyName(mCapturedName, level.GetLevelName());
}

void Capture_Obj::ReadParams(VFS::IOArchive& archive)
{
    GameObject::ReadParams(archive);
    VFS::SerializeAttrib(archive, "deselect", mDeselect);
    VFS::SerializeAttrib(archive, "captured_obj", mCapturedName);
    VFS::SerializeAttrib(archive, "release_when_done", mReleaseWhenDone);
    VFS::SerializeAttrib(archive, "deselect_on_last_captured", mDeselectOnLastCaptured);
    VFS::SerializeAttrib(archive, "_m", mHeldName);
    VFS::SerializeAttrib(archive, "_c", mCapturedViewName);
    if (archive.Attrib("pos_m"))
        archive.Value(mHeldPos);
    if (archive.Attrib("pos_c"))
        archive.Value(mCapturedPos);
}

void Capture_Obj::LoadResources()
{
    GameObject::LoadResources();
    Apply_Obj::LoadView(mHeldView, *this, mHeldName, "_m", mHeldPos);
    Apply_Obj::LoadView(mCapturedView, *this, mCapturedViewName, "_c", mCapturedPos);
    // Only the captured look joins the object's group; the held one is handed out through
    // GetHeldNode.
    if (mCapturedView)
        mGroup->AddChild(mCapturedView.Node());
}

void Capture_Obj::ReleaseResources()
{
    GameObject::ReleaseResources();
    mHeldView.Release();
    mCapturedView.Release();
}

void Capture_Obj::OnEvent(GameEvent_Decapture& event)
{
    if (!IsAddressedBy(event.obj_name))
        return;
    // A delay of zero or less acts at once. Others are queued as copies, whose delays Update
    // counts down.
    if (event.delay <= 0.0f)
        Release();
    else
        mPendingReleases.push_back(event);
}

// Every queued delay is counted down before anything is released, so several that fall due
// together cause one release. With delays 0.5 and 1.0 and a step of 0.6 they become -0.1 and 0.4:
// the object lets go, the first entry is removed and the second waits on.
void Capture_Obj::Update(float dt)
{
    GameObject::Update(dt);
    bool due = false;
    for (GameEvent_Decapture& release : mPendingReleases) {
        release.delay -= dt;
        due = due || release.delay <= 0.0f;
    }
    if (!due)
        return;
    Release();
    mPendingReleases.erase(std::remove_if(mPendingReleases.begin(), mPendingReleases.end(),
                               [](const GameEvent_Decapture& release) { return release.delay <= 0.0f; }),
        mPendingReleases.end());
}

void Capture_Obj::SaveProgress(Progress& progress) const
{
    GameObject::SaveProgress(progress);
    progress.GE_Decaptures = mPendingReleases;
    // The name is written only during a hold; a target that is merely remembered is not saved. The
    // queued releases are saved with the delay they have left.
    if (mCapturedObject && mCapturing)
        progress.CapturedObjName = mCapturedObject->GetName();
    const Vector3 position = GetPos();
    progress.X = position.x;
    progress.Y = position.y;
    progress.Z = position.z;
}

void Capture_Obj::LoadProgress(const Progress& progress)
{
    GameObject::LoadProgress(progress);
    mPendingReleases = progress.GE_Decaptures;
    mCapturedName = progress.CapturedObjName;
    SetPos(SavedPosition(progress));
}

void Capture_Obj::SetDone()
{
    GameObject::SetDone();
    if (!mCapturedObject || !mCapturing || !mReleaseWhenDone)
        return;
    // The order matters: Release needs the pointer to tell the target, CapturedViewPosition needs
    // it to find the place, and only then may it be cleared. Once it is null, OnDeselect has
    // nothing to take again.
    Release();
    // It stays where it let go of the object, its own position kept.
    const Vector3 there = CapturedViewPosition();
    mCapturedView.MoveTo(there);
    if (mSceneObject)
        mSceneObject->SetPosition(there);
    mCapturedObject = nullptr;
}

void Capture_Obj::Finish()
{
    GameObject::Finish();
    Zeth::RaiseEvent(GameEvent_SetDeselect { 0.0f, mName });
}

void Capture_Obj::UpdateFade(float dt)
{
    GameObject::UpdateFade(dt);
    if (!mHeldView)
        return;
    const float v = GetFadeFactor();
    const int alpha = static_cast<int>(v * 255.0f);
    float held = 0.0f;
    float captured = 0.0f;
    bool ownShown = false;
    // The first case that fits wins. A finished object with "release_when_done" shows its captured
    // look without touching mCapturedObject, which SetDone may have cleared; the next case moves
    // the look along with its target at each update.
    if (mFinished && mReleaseWhenDone) {
        captured = static_cast<float>(alpha);
    } else if (mCapturedObject && mCapturing) {
        mCapturedView.MoveTo(CapturedViewPosition());
        // The captured look fades in whole steps of alpha: a factor of 0.5 gives 127, and so a
        // visibility of 127 / 255, just under one half. The held look takes the factor unrounded.
        captured = static_cast<float>(alpha);
    } else if (mHeld) {
        held = v;
    } else {
        ownShown = true;
    }
    mHeldView.SetVisibility(held);
    mCapturedView.SetVisibility(captured / 255.0f);
    if (!ownShown && mColorNode)
        mColorNode->value.alpha = 0;
}

bool Capture_Obj::OnMouseUp(GameObj_SelectionManager& manager, int button)
{
    const bool used = GameObject::OnMouseUp(manager, button);
    // Here a used click takes the object whatever the hand held before. The Release that follows
    // does nothing if selecting has already let the target go.
    if (used) {
        manager.Select(this);
        Release();
    }
    return used;
}

boost::intrusive_ptr<Zeth::SGxNode> Capture_Obj::GetHeldNode() const
{
    return mHeldView.Node();
}

// In hand the rectangle is empty. During a hold it has the size of the captured look, centred on
// the target for a picture and on the look's own position otherwise.
Quodle::TRect<int> Capture_Obj::GetRect() const
{
    if (mHeld)
        return { 0, 0, 0, 0 };
    if (!mCapturedObject || !mCapturing)
        return GameObject::GetRect();
    if (mCapturedView.IsPicture())
        return CentredRect(mCapturedObject->GetPos(), mCapturedView.GetSize());
    return CentredRect(mCapturedView.GetPosition(), mCapturedView.GetSize());
}

bool Capture_Obj::HitTest(const TVector2<float>& point) const
{
    if (!mCapturedObject || !mCapturing)
        return GameObject::HitTest(point);
    if (mCapturedView.IsPicture()) {
        // The square starts half its size before the pointer: at x = 100 it covers 97 up to, but
        // not including, 103. A picture can therefore be hit from slightly outside its edge.
        const Quodle::TRect<int> pointer { static_cast<int>(point.x) - kPictureHitSize / 2,
            static_cast<int>(point.y) - kPictureHitSize / 2, kPictureHitSize, kPictureHitSize };
        return Overlap(pointer, CentredRect(mCapturedView.GetPosition(), mCapturedView.GetSize()));
    }
    return mCapturedView && Contains(GetRect(), point);
}

bool Capture_Obj::Select()
{
    if (!IsEnabled())
        return false;
    Apply_Obj::CloseCloseUpOnTake(*this);
    mHeld = true;
    // Taking the object in hand ends a hold but keeps the target remembered, for OnDeselect to
    // use.
    Release();
    RunReaction("Selected");
    return true;
}

void Capture_Obj::OnDeselect()
{
    if (!mHeld)
        return;
    GameObject::OnDeselect();
    // Put down, it takes the object it held last again.
    if (mDeselectOnLastCaptured && mCapturedObject) {
        mCapturedObject->OnCapture(this, true);
        mCapturing = true;
    }
    mHeld = false;
}

void Capture_Obj::UseOn(GameObj_SelectionManager& manager, Selectable* target)
{
    if (!mHeld)
        return;
    // The target decides by its answer. The new hold is recorded before Deselect, so an OnDeselect
    // that follows works with this target and not the former one. A refused or missing target
    // empties the hand only with "deselect" set.
    if (target && target->OnCapture(this, true)) {
        mCapturedObject = target;
        mCapturing = true;
        manager.Deselect();
    } else if (mDeselect) {
        manager.Deselect();
    }
}

/*
 * Carries an object from the scene into the player's hand and back. A used click that finds the
 * hand empty goes to the selection manager; Select then sets mHeld and OnDeselect clears it, each
 * telling the game through GameEvent_isSelected. UpdateFade and GetRect read that flag, so while
 * it is set the object has neither its own look nor an area in the scene. The two static helpers
 * serve other objects that can be taken as well.
 */
#include "GameObjects/Apply_Obj.h"

#include "GameObjects/GameObjectCloseUp.h"
#include "GameObjects/GameObjectLevel.h"

#include "Game/GameObj_SelectionManager.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/IOArchive.h"

Apply_Obj::Apply_Obj()
{
    mOutlineColor = Zeth::Color(192, 255, 62, 255);
}

void Apply_Obj::CloseCloseUpOnTake(const GameObject& object)
{
    const GameObjectCloseUp* closeUp = object.GetCloseUp();
    if (closeUp && closeUp->ClosesOnTake())
        Zeth::RaiseEvent(GameEvent_Container { closeUp->GetCloseUpName(), 0, 0.0f, 0.0f });
}

// A given name is used as it stands, without the suffix; only an empty one is built from the short
// name, so "key" with "_m" gives "key_m". Without a level the folder is empty and the string table
// null.
void Apply_Obj::LoadView(HeldView& view, const GameObject& object, const nstd::string& name,
    const nstd::string& suffix, const TVector2<float>& picturePos)
{
    const GameObjectLevel* level = object.GetLevel();
    const nstd::string folder = level ? level->GetLevelFolder() : nstd::string();
    view.Load(folder + (name.empty() ? object.GetShortName() + suffix : name), picturePos,
        level ? level->GetStringTable() : nullptr);
}

void Apply_Obj::LoadResources()
{
    GameObject::LoadResources();
    LoadView(mHeldView, *this, mHeldName, "_m", mHeldPos);
}

void Apply_Obj::ReleaseResources()
{
    GameObject::ReleaseResources();
    mHeldView.Release();
}

void Apply_Obj::ReadParams(VFS::IOArchive& archive)
{
    GameObject::ReadParams(archive);
    VFS::SerializeAttrib(archive, "deselect", mDeselect);
    VFS::SerializeAttrib(archive, "_m", mHeldName);
    if (archive.Attrib("pos_m"))
        archive.Value(mHeldPos);
}

// Without a second look the object keeps its own, even in hand. The alpha is zeroed after the base
// update, so the zero stands whatever the base wrote.
void Apply_Obj::UpdateFade(float dt)
{
    GameObject::UpdateFade(dt);
    if (!mHeldView)
        return;
    // From the moment it is picked up the second look replaces the object's own.
    const bool inHand = mHeld || mFinished;
    mHeldView.SetVisibility(inHand ? GetFadeFactor() : 0.0f);
    if (inHand && mColorNode)
        mColorNode->value.alpha = 0;
}

void Apply_Obj::Finish()
{
    GameObject::Finish();
    Zeth::RaiseEvent(GameEvent_SetDeselect { 0.0f, mName });
}

bool Apply_Obj::OnMouseUp(GameObj_SelectionManager& manager, int button)
{
    // Read before the base handles the click, so it tells what the hand held when the click came.
    // A click made with another item in hand may still be used, but does not take this object.
    const bool handsWereEmpty = manager.GetSelected() == nullptr;
    const bool used = GameObject::OnMouseUp(manager, button);
    if (used && handsWereEmpty)
        manager.Select(this);
    return used;
}

boost::intrusive_ptr<Zeth::SGxNode> Apply_Obj::GetHeldNode() const
{
    return mHeldView.Node();
}

Quodle::TRect<int> Apply_Obj::GetRect() const
{
    return mHeld ? Quodle::TRect<int> { 0, 0, 0, 0 } : GameObject::GetRect();
}

bool Apply_Obj::Select()
{
    // A disabled object refuses before anything changes: no close-up closes, no event is raised
    // and no reaction runs.
    if (!IsEnabled())
        return false;
    CloseCloseUpOnTake(*this);
    mHeld = true;
    Zeth::RaiseEvent(GameEvent_isSelected { mName, 1 });
    RunReaction("Selected");
    return true;
}

void Apply_Obj::OnDeselect()
{
    // Keeps the events paired: a 0 goes out only after a Select that sent a 1.
    if (!mHeld)
        return;
    GameObject::OnDeselect();
    mHeld = false;
    Zeth::RaiseEvent(GameEvent_isSelected { mName, 0 });
}

void Apply_Obj::UseOn(GameObj_SelectionManager& manager, Selectable* target)
{
    // Only a release over nothing puts the object back, and only with "deselect" set; over a
    // target this method leaves the hand as it is.
    if (mHeld && !target && mDeselect)
        manager.Deselect();
}

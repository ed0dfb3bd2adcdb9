/*
 * Keeps at most one object in the hand and tells it when it is let go. Take and Drop change the
 * held object and its scene node together, while the searches walk the shared list of managers in
 * order. A deselect event reaches Drop through OnEvent.
 */
#include "Game/Selected_Obj.h"

#include "Game/GameObj_SelectionManager.h"
#include "GameObjects/Selectable.h"

#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/core/Generator.h"

Selected_Obj::Selected_Obj()
{
    Zeth::Generator<GameEvent_SetDeselect>::Instance().Subscribe(this, 0);
}

Selected_Obj::~Selected_Obj()
{
    DisconnectAll();
    // DetachHand must take the manager off this list, or the loop would not end.
    while (!managers.empty())
        managers.back()->DetachHand();
    mHeldNode.reset();
}

bool Selected_Obj::Take(Selectable* object)
{
    // Select is asked before Drop runs, so a refusal leaves the old item in the hand.
    if (!object || object == mHeld || !object->Select())
        return false;
    Drop();
    mHeld = object;
    const TVector2<float> offset = GameObj_SelectionManager::ApplyOffset();
    if (Zeth::SGxNodePtr node = object->GetHeldNode())
        mHeldNode = new Zeth::SGxPosition(Vector3 { offset.x, offset.y, 0.0f }, node);
    return true;
}

void Selected_Obj::Drop()
{
    if (!mHeld)
        return;
    // The hand is emptied before the callback, so a call back into it finds nothing held.
    Selectable* held = mHeld;
    mHeld = nullptr;
    mHeldNode.reset();
    held->OnDeselect();
}

Selectable* Selected_Obj::GetHoveredObject() const
{
    for (const GameObj_SelectionManager* manager : managers) {
        if (Selectable* hovered = manager->GetHovered())
            return hovered;
    }
    return nullptr;
}

bool Selected_Obj::SelectByName(const nstd::string& name)
{
    for (GameObj_SelectionManager* manager : managers) {
        if (!manager->IsActive())
            continue;
        if (Selectable* object = manager->FindCandidate(name))
            return manager->Select(object);
    }
    return false;
}

void Selected_Obj::OnEvent(GameEvent_SetDeselect& event)
{
    if (mHeld && (event.obj_name.empty() || mHeld->GetName() == event.obj_name))
        Drop();
}

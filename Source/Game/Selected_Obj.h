#pragma once

// The hand of a location: the item the player holds, shared by the selection managers of every
// level and close-up container, with the held item's scene node for drawing at the pointer.

#include "GameObjects/GameEvent.h"

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/Vector.h"

class GameObj_SelectionManager;
class Selectable;

class Selected_Obj : public Zeth::GCRefable, public Zeth::Subscriber<GameEvent_SetDeselect> {
public:
    Selected_Obj();
    ~Selected_Obj() override;

    bool Take(Selectable* object);
    void Drop();
    Selectable* GetHeld() const { return mHeld; }
    const Zeth::SGxNodePtr& GetNode() const { return mHeldNode; }
    // The hovered object of the first active manager that has one.
    Selectable* GetHoveredObject() const;
    // The first active manager with a candidate of that name puts it into the hand.
    bool SelectByName(const nstd::string& name);
    void OnEvent(GameEvent_SetDeselect& event) override;

    // The hovered object accepts the held item.
    bool canApply = false;
    vorn::vector<GameObj_SelectionManager*> managers;

private:
    Selectable* mHeld = nullptr;
    Zeth::SGxNodePtr mHeldNode;
};

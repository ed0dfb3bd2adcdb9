#pragma once

// The belt-pack item in the player's hand, as the thing the level's cursor holds: its name is
// "BeltPack." and the item's id, by which the game's objects know the items applied to them.

#include "Game/NewBeltPackItem.h"
#include "GameObjects/Selectable.h"

class NewBeltPackWidget;
class Selected_Obj;

class NewBPI_Selectable : public Selectable {
public:
    const nstd::string& GetName() const override;
    bool IsClickable(const TVector2<float>&) const override { return false; }
    float GetDepth() const override { return -1.0f; }
    boost::intrusive_ptr<Zeth::SGxNode> GetHeldNode() const override;
    // The hand took it.
    bool Select() override;
    void OnDeselect() override;
    SelectMode GetSelectMode() const override { return kBeltPackItem; }

    // Once a frame: the item picked up in the bar goes into the hand, an item put back leaves it,
    // and an item the hand would not take goes back into the bar.
    void Sync(NewBeltPackWidget& bar, Selected_Obj& hand);

    const NewBeltPackItemPtr& Item() const { return mItem; }

private:
    NewBeltPackItemPtr mItem;
    bool mTaken = false;
    mutable nstd::string mName;
};

/*
 * Keeps the level's hand in step with the belt-pack bar: Sync compares the bar's selected item
 * with the one kept here, while Select and OnDeselect record whether the hand has it.
 */
#include "Game/NewBPI_Selectable.h"

#include "Game/NewBeltPackWidget.h"
#include "Game/Selected_Obj.h"

const nstd::string& NewBPI_Selectable::GetName() const
{
    if (mName.empty() && mItem)
        mName = "BeltPack." + mItem->Info()->id;
    return mName;
}

boost::intrusive_ptr<Zeth::SGxNode> NewBPI_Selectable::GetHeldNode() const
{
    return mItem ? mItem->ObjectNode() : nullptr;
}

bool NewBPI_Selectable::Select()
{
    mTaken = true;
    return true;
}

void NewBPI_Selectable::OnDeselect()
{
    mTaken = false;
}

void NewBPI_Selectable::Sync(NewBeltPackWidget& bar, Selected_Obj& hand)
{
    const NewBeltPackItemPtr& selected = bar.GetSelectedItem();
    if (!selected && mItem) {
        if (hand.GetHeld() == this)
            hand.Drop();
        mItem = nullptr;
        mName.clear();
    } else if (selected && !mItem) {
        mItem = selected;
        mTaken = false;
        hand.Take(this);
    } else if (selected && mItem && !mTaken) {
        // The hand refused the item or has since let it go; once the bar's selection is cleared,
        // the next Sync forgets the item here.
        bar.SelectItem(nstd::string());
    }
}

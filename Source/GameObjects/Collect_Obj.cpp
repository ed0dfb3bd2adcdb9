#include "GameObjects/Collect_Obj.h"

#include <algorithm>

Collect_Obj::Collect_Obj()
{
    mOutlineColor = Zeth::Color(208, 32, 144, 255);
}

void Collect_Obj::Update(float dt)
{
    GameObject::Update(dt);
    // An empty list is never complete: such an object only finishes through its actions.
    if (!mFinished && !mApplied.empty()
        && std::all_of(mApplied.begin(), mApplied.end(), [](const ItemInfo& item) { return item.applied; }))
        Finish();
}

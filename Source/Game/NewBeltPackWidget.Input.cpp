// The belt pack under the mouse: the item pointed at, picking an item up and putting it back,
// jump items, and the bar's buttons.

#include "Game/NewBeltPackWidget.h"

#include "Game/BoardEvents.h"

#include "gamelib/AppProperty.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"

NewBeltPackItemPtr NewBeltPackWidget::ItemAt(int x, int y) const
{
    if (!mVisible || IsScrolling())
        return nullptr;
    const int w = mSettings.slotWidth;
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!IsSlotIndexVisible(index))
            continue;
        const TVector2<float> centre = SlotCentre(index);
        const int dx = x - static_cast<int>(centre.x);
        const int dy = y - static_cast<int>(centre.y);
        if (dx * dx + dy * dy < w * w / 4)
            return mItems[i];
    }
    return nullptr;
}

void NewBeltPackWidget::UpdateHover()
{
    if (mSelected)
        return;
    const NewBeltPackItemPtr item = ItemAt(mMouse.mX, mMouse.mY);
    if (!item) {
        DropHover();
        return;
    }
    if (mHovered && mHovered != item)
        mHovered->pointed = false;
    mHovered = item;
    if (!item->pointed)
        PlayByName("MouseEnter");
    item->pointed = true;
}

void NewBeltPackWidget::DropHover()
{
    if (mHovered)
        mHovered->pointed = false;
    mHovered = nullptr;
}

void NewBeltPackWidget::MouseLeave()
{
    mMouse = { -1, -1 };
}

void NewBeltPackWidget::MouseMove(int x, int y)
{
    mMouse = { x, y };
}

void NewBeltPackWidget::MouseDown(int x, int y, int button, int clicks)
{
    const Quodle::TPoint<int> origin = GetAbsPos();
    const GameEvent_MouseClick click
        = Zeth::RaiseEvent(GameEvent_MouseClick { 1, 1, x + origin.mX, y + origin.mY, button, clicks });
    if (!click.allowed)
        return;
    const NewBeltPackItemPtr item = ItemAt(x, y);
    if (!item) {
        if (mSelected)
            SelectItem(nstd::string());
        return;
    }
    if (button != 0) {
        if (vorn::gDeveloperMode && gamelib::PropertyBool("RightClickKillBPObject")) {
            GameEvent_BeltPack use;
            use.action = GameEvent_BeltPack::kDie;
            use.id = item->Info()->id;
            OnEvent(use);
        }
        return;
    }
    if (item->Info()->IsJumpItem()) {
        if (!item->enabled)
            return;
        ObjectActionEvent jump;
        jump.name = item->Info()->level_path;
        jump.kind = 1;
        jump.values[0] = -1.0f;
        Zeth::RaiseEvent(jump);
        return;
    }
    if (mSelected) {
        SelectItem(nstd::string());
        return;
    }
    // The hover is worked out once a frame: after a move and a click in one batch of input it may
    // still be on the item pointed at before, which would stay pointed while another is carried.
    DropHover();
    item->pointed = false;
    SelectItem(item->Info()->id);
    PlayByName("MouseDown");
}

void NewBeltPackWidget::MouseUp(int x, int y, int button, int clicks)
{
    const Quodle::TPoint<int> origin = GetAbsPos();
    Zeth::RaiseEvent(GameEvent_MouseClick { 1, 0, x + origin.mX, y + origin.mY, button, clicks });
}

void NewBeltPackWidget::OnButton(const nstd::string& name)
{
    if (mSelected)
        return;
    if (name == "lock")
        SetAutoHide(!mAutoHide);
    else if (name == "left")
        ScrollBy(-1);
    else if (name == "right")
        ScrollBy(1);
}

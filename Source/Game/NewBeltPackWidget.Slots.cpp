// The belt pack's slots: where each lies in the bar, which show, and the scroll that eases the
// first visible slot into place.

#include "Game/NewBeltPackWidget.h"

#include <algorithm>
#include <cmath>

// At rest mScroll is -mFirst * slotWidth, so the first visible slot always lands at the same
// place: with width 80, no offset and mFirst 2, index 2 gives 160 + 40 - 160 = 40.
TVector2<float> NewBeltPackWidget::SlotCentre(int index) const
{
    const int w = mSettings.slotWidth;
    return { static_cast<float>(w * index + w / 2 + mSettings.slotOffset.mX) + mScroll,
        static_cast<float>(w / 2 + mSettings.slotOffset.mY) };
}

bool NewBeltPackWidget::IsSlotIndexVisible(int index) const
{
    // The bounds are the resting centres of the first and last visible slots, so a slot still
    // sliding in past either bound does not count yet.
    const int w = mSettings.slotWidth;
    const float x = SlotCentre(index).x;
    return x >= static_cast<float>(w / 2 + mSettings.slotOffset.mX)
        && x <= static_cast<float>((mSettings.visibleSlots - 1) * w + mSettings.slotOffset.mX + w / 2);
}

bool NewBeltPackWidget::IsSlotVisible(const nstd::string& id) const
{
    const NewBeltPackItemPtr item = FindItem(id);
    return item && IsSlotIndexVisible(IndexOf(*item));
}

bool NewBeltPackWidget::IsItemInView(const nstd::string& id) const
{
    return !mAutoHide && IsSlotVisible(id);
}

void NewBeltPackWidget::ScrollBy(int n)
{
    if (n == 0)
        return;
    const int first = mFirst + n;
    // A step too far is refused whole, not shortened: with 8 items, 5 visible and mFirst 2, n = 2
    // would leave 4 items and does nothing, while n = 1 is taken.
    if ((n < 0 && first < 0) || (n > 0 && GetItemCount() - first < mSettings.visibleSlots))
        return;
    mFirst = first;
}

void NewBeltPackWidget::ClampScroll(bool toEnd)
{
    const int count = GetItemCount();
    const int max = mSettings.visibleSlots;
    // With 7 items and 5 visible slots mFirst becomes 3, so the item about to take index 7 gets
    // the last visible slot.
    if (toEnd) {
        // Never before the first item, or the bar would stay scrolled into empty slots.
        if (count + mFirst + 1 > max)
            mFirst = std::max(count - max + 1, 0);
        return;
    }
    // The empty slot opened by toEnd must last until the item arrives; this correction would
    // scroll it away again.
    if (mAction)
        return;
    if (mFirst < 0)
        ScrollBy(1);
    else if (count < max + mFirst)
        ScrollBy(-1);
}

void NewBeltPackWidget::UpdateScroll(float dt)
{
    const float target = TargetScroll();
    if (mScroll == target)
        return;
    const float distance = std::fabs(mScroll - target);
    const float step = std::min(distance * 10.0f * dt, distance);
    mScroll += mScroll < target ? step : -step;
    // IsScrolling compares for exact equality, so the easing has to end on the target itself.
    if (distance < 0.5f)
        mScroll = target;
}

bool NewBeltPackWidget::ScrollToItem(const nstd::string& id, bool instant)
{
    const NewBeltPackItemPtr item = FindItem(id);
    if (IsScrolling() || !item)
        return false;
    if (mAutoHide)
        Move(0.0f, true, false);
    const int index = IndexOf(*item);
    if (index == mFirst)
        return false;
    int d = index - mFirst;
    // An item past the right edge moves only as far as the last visible slot: index 7 with mFirst
    // 0 and 5 visible gives d = 3.
    if (d > mSettings.visibleSlots - 1)
        d = d + 1 - mSettings.visibleSlots;
    ScrollBy(d);
    if (instant)
        UpdateScroll(100.0f);
    return true;
}

/*
 * Supplies the default behaviour of a widget: state setters, the colour table, and input handlers
 * that do nothing unless overridden. The setters for visibility, disabling and bounds return early
 * when nothing changes; otherwise they store the value, request a redraw and involve the manager
 * if there is one. Redraw requests go through the parent, which knows the neighbours. A widget
 * outside a managed tree has a null manager, so uses of it are guarded.
 */
#include "vorn/_quodle/widgets/Widget.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

namespace Quodle {

namespace {

constexpr int kTabKey = 9;
constexpr int kShiftKey = 16;

const Zeth::Color kOpaqueBlack { 0, 0, 0, 255 };

} // namespace

Widget::Widget(int id)
    : mWidgetId(id)
{
}

Widget::~Widget()
{
    mColorTable.clear();
    if (mParent) {
        // Only a widget that nobody counted can still have a parent here; the parent's release
        // must not destroy it a second time.
        intrusive_ptr_add_ref(this);
        // The derived part is already gone here, so virtual calls made on this widget during its
        // removal reach the versions of this class.
        mParent->RemoveWidget(this);
    }
}

void Widget::OrderInManagerChanged() { }

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    // Hiding uncovers whatever lay behind, so it needs the full marking; showing only has to paint
    // this widget and what overlaps it in front.
    if (visible)
        MarkDirty();
    else
        MarkDirtyFull();
    if (mManager)
        mManager->RehupMouse();
}

void Widget::SetColors(const std::uint8_t (*rgba)[4], int n)
{
    mColorTable.clear();
    for (int i = 0; i < n; ++i)
        SetColor(i, Zeth::Color(rgba[i][0], rgba[i][1], rgba[i][2], rgba[i][3]));
    // SetColor marks as well, but with n of 0 it never runs although the table has just been
    // emptied.
    MarkDirty();
}

void Widget::SetColors(const std::uint8_t (*rgb)[3], int n)
{
    mColorTable.clear();
    for (int i = 0; i < n; ++i)
        SetColor(i, Zeth::Color(rgb[i][0], rgb[i][1], rgb[i][2], 255));
    MarkDirty();
}

void Widget::SetColor(int index, const Zeth::Color& color)
{
    if (index < 0 || index >= kColorCount)
        return;
    auto needed = static_cast<std::size_t>(index) + 1;
    // On an empty table, index 3 appends four opaque blacks and then overwrites the last. Indexes
    // 0 to 2 now count as set, so GetColor returns black for them and not the caller's fallback.
    while (mColorTable.size() < needed)
        mColorTable.push_back(kOpaqueBlack);
    mColorTable[static_cast<std::size_t>(index)] = color;
    MarkDirty();
}

Zeth::Color Widget::GetColor(int index, const Zeth::Color& fallback) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mColorTable.size())
        return fallback;
    return mColorTable[static_cast<std::size_t>(index)];
}

// The result may refer into the table, so it must not be kept across a call that changes the
// colours.
const Zeth::Color& Widget::GetColor(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= mColorTable.size())
        return kOpaqueBlack;
    return mColorTable[static_cast<std::size_t>(index)];
}

bool Widget::SetText(const nstd::string&, int)
{
    return false;
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    if (disabled && mManager)
        mManager->DisableWidget(this);
    MarkDirty();
    if (!disabled && mManager && Contains(mManager->mMouseX, mManager->mMouseY))
        mManager->MouseDrag(mManager->mMouseX, mManager->mMouseY);
}

void Widget::ShowFinger(bool on)
{
    if (mManager && mManager->mSetCursor)
        mManager->mSetCursor(on ? kHandCursor : kArrowCursor);
}

void Widget::ResizeRect(const TRect<int>& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    // Clamping comes before the comparison, so a value beyond the reach that clamps to the current
    // one counts as no change.
    x = HeldToReach(x);
    y = HeldToReach(y);
    width = HeldToReach(width);
    height = HeldToReach(height);
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    // Must run while the old bounds are still in place, since they decide which neighbours the
    // widget was covering.
    MarkDirtyFull();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirty();
    if (mManager)
        mManager->RehupMouse();
}

void Widget::Move(int x, int y)
{
    // Goes through Resize, so an override of Resize sees moves too.
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mTakesFocus;
}

void Widget::DrawOverlay(Graphics& g, int)
{
    // Drops the priority, so a widget that doesn't care about it can override the shorter form
    // alone.
    DrawOverlay(g);
}

void Widget::DrawOverlay(Graphics&) { }

void Widget::GotFocus()
{
    mFocused = true;
}

void Widget::LostFocus()
{
    mFocused = false;
}

void Widget::KeyChar(char) { }

void Widget::KeyDown(int key)
{
    if (key != kTabKey || !mManager)
        return;
    // With Shift held and no mFocusPrev the focus stays put; it does not fall through to
    // mFocusNext.
    if (mManager->IsKeyDown(kShiftKey)) {
        if (mFocusPrev)
            mManager->SetFocus(mFocusPrev);
    } else if (mFocusNext) {
        mManager->SetFocus(mFocusNext);
    }
}

void Widget::KeyUp(int) { }

void Widget::MouseEnter() { }

void Widget::MouseLeave() { }

void Widget::MouseMove(int, int) { }

void Widget::MouseDown(int, int, int, int) { }

void Widget::SplitClicks(int clicks, int& button, int& count)
{
    // Tested first, because 3 would otherwise pass for three left clicks. For example, -2 gives
    // button 1 with count 2, and 2 gives button 0 with count 2.
    if (clicks == 3) {
        button = 2;
        count = 1;
    } else if (clicks < 0) {
        button = 1;
        count = -clicks;
    } else {
        button = 0;
        count = clicks;
    }
}

void Widget::MouseDownClicks(int x, int y, int clicks)
{
    int button = 0;
    int count = 0;
    SplitClicks(clicks, button, count);
    MouseDown(x, y, button, count);
}

void Widget::MouseUp(int, int, int, int) { }

void Widget::MouseUpClicks(int x, int y, int clicks)
{
    // Runs ahead of MouseUp and for every button, for widgets that only need the point of release.
    MouseUpPoint(x, y);
    int button = 0;
    int count = 0;
    SplitClicks(clicks, button, count);
    MouseUp(x, y, button, count);
}

void Widget::MouseUpPoint(int, int) { }

void Widget::MouseDrag(int, int, int, int) { }

void Widget::MouseWheel(int) { }

bool Widget::IsPointVisible(int, int)
{
    return true;
}

void Widget::MarkDirty()
{
    if (mParent)
        mParent->MarkDirty(this);
    else
        mNeedsRedraw = true;
}

void Widget::MarkDirtyFull()
{
    if (mParent)
        mParent->MarkDirtyFull(this);
    else
        mNeedsRedraw = true;
}

void Widget::CaptureMouse()
{
    if (mManager)
        mManager->SetCapture(this);
}

void Widget::ReleaseMouse()
{
    // A widget that no longer holds the capture must not take it from the one that does.
    // CaptureLost is not called here.
    if (mManager && mManager->mCapture == this)
        mManager->mCapture = nullptr;
}

void Widget::CaptureLost() { }

bool Widget::Contains(int x, int y) const
{
    // Right and bottom edges are excluded: with mX 10 and mWidth 5, x from 10 to 14 is inside.
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

TRect<int> Widget::GetInsetRect() const
{
    // Keeps the parent's coordinates: mX 10, mWidth 100, left inset 5 and right inset 8 give x 15
    // and width 87. Insets larger than the widget give a negative size, which HitTest matches with
    // no point.
    return { mX + mInsets.mLeft, mY + mInsets.mTop, mWidth - mInsets.mLeft - mInsets.mRight,
        mHeight - mInsets.mTop - mInsets.mBottom };
}

} // namespace Quodle

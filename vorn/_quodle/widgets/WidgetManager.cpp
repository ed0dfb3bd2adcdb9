/*
 * Turns window input into calls on single widgets, and drives the update and draw passes from the
 * root of the tree. The mouse handlers share the last position, the held button bits and raw
 * pointers to the hovered, pressed and capturing widgets; keys and the wheel follow the focus
 * pointer, apart from Ctrl+Tab. A press updates hover first, then focus, then calls the widget.
 * When a hovered widget is left, the shared pointer is cleared before the callback and a counted
 * reference is held through it. Drawing visits the children first and the pending overlays
 * afterwards, by rising priority.
 */
#include "vorn/_quodle/widgets/WidgetManager.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/core/AppCommand.h"
#include "vorn/core/Debug.h"

#include <algorithm>

namespace Quodle {

namespace {

constexpr int kTabKey = 9;
constexpr int kCtrlKey = 17;

WidgetManager* gInstance = nullptr;

} // namespace

void WidgetManager::CreateInstance()
{
    // A second call keeps the existing manager. Instance returns null before the first call and
    // after DestroyInstance.
    if (!gInstance)
        gInstance = new WidgetManager();
}

void WidgetManager::DestroyInstance()
{
    delete gInstance;
    gInstance = nullptr;
}

WidgetManager* WidgetManager::Instance()
{
    return gInstance;
}

WidgetManager::WidgetManager()
{
    // The root is its own manager; SetFocus accepts only widgets whose mManager is this object.
    mManager = this;
    // The application owns the manager; this count keeps a holder's release from deleting it.
    intrusive_ptr_add_ref(this);
}

WidgetManager::~WidgetManager()
{
    // Detaches the children while the manager's members still exist, since RemoveWidget reads
    // mCapture.
    while (Widget* child = FirstChild())
        RemoveWidget(child);
    mModalStack.clear();
    mOverlays.clear();
}

void WidgetManager::MapMouse(int& x, int& y) const
{
    // Scales from mMouseSource to mMouseDest, rounding up so that the edges meet. With both
    // origins 0, a source width of 1600 and a destination width of 800, x 0 gives 0, 1 gives 2398
    // / 1600 = 1 and 1599 gives 799. The source sizes are divisors and must not be zero.
    x = ((x - mMouseSource.mX) * (mMouseDest.mWidth - 1) + mMouseSource.mWidth - 1) / mMouseSource.mWidth
        + mMouseDest.mX;
    y = ((y - mMouseSource.mY) * (mMouseDest.mHeight - 1) + mMouseSource.mHeight - 1) / mMouseSource.mHeight
        + mMouseDest.mY;
}

void WidgetManager::Resize(const TRect<int>& dest, const TRect<int>& source)
{
    // The manager spans the destination plus an equal margin on both sides: x 100 and width 800
    // make it 1000 wide.
    mWidth = dest.mWidth + 2 * dest.mX;
    mHeight = dest.mHeight + 2 * dest.mY;
    mMouseDest = dest;
    mMouseSource = source;
}

std::int32_t WidgetManager::FlagsInForce() const
{
    return mAppFocused ? mTreeFlags : mUnfocusedFlags.Apply(mTreeFlags);
}

ModalFlags WidgetManager::PassFlags() const
{
    std::int32_t over = FlagsInForce();
    // Both flag sets start from the flags in force. Without a base modal the pass counts as over
    // from its start; otherwise DrawScreen switches it on at the modal.
    return { over, mBelowModalFlags.Apply(over), mModalBase == nullptr };
}

Widget* WidgetManager::FindWidgetAt(int x, int y, int& localX, int& localY) const
{
    // A capturing widget gets every position, even one outside its bounds. Subtracting each offset
    // up the parent chain makes it local: x 130 with the widget at 20 in a parent at 100 gives 10.
    if (mCapture) {
        localX = x;
        localY = y;
        for (const WidgetContainer* c = mCapture; c; c = c->mParent) {
            localX -= c->mX;
            localY -= c->mY;
        }
        return mCapture;
    }
    return HitTest(x, y, FlagsInForce(), localX, localY);
}

Widget* WidgetManager::FindEnabledWidgetAt(int x, int y, int& localX, int& localY) const
{
    Widget* w = FindWidgetAt(x, y, localX, localY);
    // A disabled hit gives null instead of a search behind it, so a disabled widget still blocks
    // what it covers.
    return w && w->mDisabled ? nullptr : w;
}

void WidgetManager::Enter(Widget* w)
{
    w->mHovered = true;
    w->MouseEnter();
    if (w->mHandCursor && !w->mDisabled)
        w->ShowFinger(true);
}

void WidgetManager::Leave(Widget* w)
{
    w->mHovered = false;
    w->MouseLeave();
    // Unlike Enter, this ignores mDisabled: a widget disabled while hovered must still give the
    // hand cursor back.
    if (w->mHandCursor)
        w->ShowFinger(false);
}

int WidgetManager::ButtonBit(int clicks)
{
    // The click count also encodes the button: negative is right, exactly 3 is middle, and the
    // rest, such as 1 or 2, is left.
    if (clicks < 0)
        return kRightButton;
    return clicks == 3 ? kMiddleButton : kLeftButton;
}

void WidgetManager::MouseMoveTo(int x, int y)
{
    int previousX = mMouseX;
    int previousY = mMouseY;
    mMouseX = x;
    mMouseY = y;
    int localX = 0;
    int localY = 0;
    boost::intrusive_ptr<Widget> found(FindEnabledWidgetAt(x, y, localX, localY));
    // Still the same widget: MouseMove is sent only if the position changed, so a repeat from
    // RehupMouse stays silent.
    if (found.get() == mHoverWidget) {
        if (found && (x != previousX || y != previousY))
            found->MouseMove(localX, localY);
        return;
    }
    boost::intrusive_ptr<Widget> old(mHoverWidget);
    // Cleared before Leave, so code called from MouseLeave does not find the old widget still
    // recorded as hovered.
    mHoverWidget = nullptr;
    if (old)
        Leave(old.get());
    mHoverWidget = found.get();
    if (found) {
        Enter(found.get());
        found->MouseMove(localX, localY);
    }
}

void WidgetManager::DragTo(int x, int y)
{
    mLastInputUpdate = mUpdateCount;
    // The deltas need the previous position, so they are taken before it is overwritten.
    int dx = x - mMouseX;
    int dy = y - mMouseY;
    mMouseInside = true;
    mMouseX = x;
    mMouseY = y;
    // During a drag only the pressed widget may be hovered.
    if (mHoverWidget && mHoverWidget != mPressedWidget) {
        boost::intrusive_ptr<Widget> old(mHoverWidget);
        mHoverWidget = nullptr;
        Leave(old.get());
    }
    // The pressed widget follows the drag wherever the pointer goes, so its local coordinates may
    // be negative or beyond its size.
    if (mPressedWidget) {
        boost::intrusive_ptr<Widget> pressed(mPressedWidget);
        TPoint<int> abs = pressed->GetAbsPos();
        pressed->MouseDrag(x - abs.mX, y - abs.mY, dx, dy);
    }
    int localX = 0;
    int localY = 0;
    // Tested after the drag callback, which may have moved the widget or changed the tree.
    Widget* found = FindEnabledWidgetAt(x, y, localX, localY);
    if (found && found == mPressedWidget) {
        if (!mHoverWidget) {
            mHoverWidget = found;
            Enter(found);
        }
    } else if (mHoverWidget) {
        boost::intrusive_ptr<Widget> old(mHoverWidget);
        mHoverWidget = nullptr;
        Leave(old.get());
    }
}

bool WidgetManager::MouseDrag(int x, int y)
{
    mLastInputUpdate = mUpdateCount;
    if (mHeldButtons != 0) {
        DragTo(x, y);
        return true;
    }
    mMouseInside = true;
    MouseMoveTo(x, y);
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int clicks)
{
    mLastInputUpdate = mUpdateCount;
    int bit = ButtonBit(clicks);
    mPhysicalButtons |= bit;
    MouseMoveTo(x, y);
    // A press outside the popup closes it. The hit test below runs after the removal, so the same
    // press reaches whatever lay behind.
    if (mPopup && !mPopup->Contains(x, y)) {
        boost::intrusive_ptr<Widget> popup(mPopup);
        mPopup = nullptr;
        RemoveWidget(popup.get());
    }
    int localX = 0;
    int localY = 0;
    boost::intrusive_ptr<Widget> w(FindEnabledWidgetAt(x, y, localX, localY));
    // Set even when no widget was hit: later moves then go to DragTo and hover nothing until the
    // release.
    mHeldButtons |= bit;
    mLastButton = clicks < 0 ? -1 : clicks == 3 ? 2 : 1;
    mPressedWidget = w.get();
    if (!w)
        return true;
    mPressX = localX;
    mPressY = localY;
    if (w->WantsFocus())
        SetFocus(w.get());
    w->mPressed = true;
    w->MouseDownClicks(localX, localY, clicks);
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clicks)
{
    mLastInputUpdate = mUpdateCount;
    int bit = ButtonBit(clicks);
    mPhysicalButtons &= ~bit;
    // A release whose press hit no widget or was cancelled calls nobody.
    if (mPressedWidget && (mHeldButtons & bit)) {
        mHeldButtons &= ~bit;
        boost::intrusive_ptr<Widget> pressed(mPressedWidget);
        if (mHeldButtons == 0)
            mPressedWidget = nullptr;
        pressed->mPressed = false;
        int localX = 0;
        int localY = 0;
        boost::intrusive_ptr<Widget> under(FindEnabledWidgetAt(x, y, localX, localY));
        if (under && under != pressed)
            under->MouseUpClicks(localX, localY, clicks);
        else
            pressed->MouseUpClicks(x - pressed->mX, y - pressed->mY, clicks);
    }
    mHeldButtons = 0;
    return true;
}

bool WidgetManager::MouseWheel(int delta)
{
    mLastInputUpdate = mUpdateCount;
    // The wheel goes to the focused widget, not to the one under the pointer.
    if (mFocus)
        mFocus->MouseWheel(delta);
    return true;
}

bool WidgetManager::MouseExit(int, int)
{
    mLastInputUpdate = mUpdateCount;
    mMouseInside = false;
    // A capturing widget stays hovered while a button is held, even though the pointer has left
    // the window.
    if (!mHoverWidget || (mHeldButtons != 0 && mHoverWidget == mCapture))
        return true;
    boost::intrusive_ptr<Widget> old(mHoverWidget);
    mHoverWidget = nullptr;
    Leave(old.get());
    return true;
}

bool WidgetManager::KeyDown(int key)
{
    mLastInputUpdate = mUpdateCount;
    // Codes outside 0 to 254 are not recorded but still reach the focused widget.
    if (key >= 0 && key < kKeyCount)
        mKeysHeld[key] = true;
    if (mFocus)
        mFocus->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    mLastInputUpdate = mUpdateCount;
    if (key >= 0 && key < kKeyCount)
        mKeysHeld[key] = false;
    // Ctrl+Tab belongs to the Ctrl+Tab target, which takes the character; its release goes nowhere.
    if (key == kTabKey && mKeysHeld[kCtrlKey])
        return true;
    if (mFocus)
        mFocus->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(char c)
{
    mLastInputUpdate = mUpdateCount;
    // Ctrl+Tab never reaches the focused widget, even when no target is set.
    if (c == kTabKey && mKeysHeld[kCtrlKey]) {
        if (mCtrlTabTarget)
            mCtrlTabTarget->KeyChar(c);
        return true;
    }
    if (mFocus)
        mFocus->KeyChar(c);
    return true;
}

bool WidgetManager::GotFocus()
{
    mLastInputUpdate = mUpdateCount;
    if (mAppFocused)
        return true;
    mAppFocused = true;
    if (mFocus)
        mFocus->GotFocus();
    return true;
}

bool WidgetManager::LostFocus()
{
    mLastInputUpdate = mUpdateCount;
    if (!mAppFocused)
        return true;
    mPhysicalButtons = 0;
    // Releases every held key while the focused widget can still hear it, so none stays down after
    // the switch. Tab (9) comes before Ctrl (17), so with both held KeyUp clears Tab in the table
    // without telling the widget.
    for (int key = 0; key < kKeyCount; ++key)
        if (mKeysHeld[key])
            KeyUp(key);
    mAppFocused = false;
    if (mFocus)
        mFocus->LostFocus();
    return true;
}

bool WidgetManager::CancelMouseDown()
{
    if (!mPressedWidget || mHeldButtons == 0)
        return false;
    // Must be cleared before MouseExit, which would otherwise keep a capturing widget hovered.
    mPressedWidget = nullptr;
    mHeldButtons = 0;
    MouseExit(mMouseX, mMouseY);
    return true;
}

void WidgetManager::RehupMouse()
{
    if (!mPressedWidget) {
        if (mMouseInside)
            MouseMoveTo(mMouseX, mMouseY);
        return;
    }
    int localX = 0;
    int localY = 0;
    // While a press is tracked, hover can only be taken away here; DragTo gives it back.
    if (FindWidgetAt(mMouseX, mMouseY, localX, localY) != mPressedWidget && mHoverWidget) {
        boost::intrusive_ptr<Widget> old(mHoverWidget);
        mHoverWidget = nullptr;
        Leave(old.get());
    }
}

bool WidgetManager::UpdateFrame()
{
    ModalFlags flags = PassFlags();
    ++mUpdateCount;
    mSeenUpdate = mUpdateCount;
    UpdateAll(flags);
    return mNeedsRedraw;
}

bool WidgetManager::UpdateFrameF(float step)
{
    // Leaves mUpdateCount alone, so mLastInputUpdate is measured in UpdateFrame passes only.
    ModalFlags flags = PassFlags();
    UpdateFAll(flags, step);
    return mNeedsRedraw;
}

void WidgetManager::DrawScreen(Graphics& g)
{
    ModalFlags flags = PassFlags();
    mOverlayMinPriority = kNoOverlay;
    mOverlays.clear();
    mOverlayContext = &g;
    ForEachChildSafely([&](Widget* child) {
        // Switched before the child is drawn, so the base modal itself already counts as over,
        // like the children after it.
        if (child == mModalBase)
            flags.mIsOver = true;
        if (child->mVisible) {
            Graphics context(g);
            child->DrawAll(flags, context);
            child->mNeedsRedraw = false;
        }
        return true;
    });
    DrawDeferredOverlays(kNoOverlay);
    mOverlayContext = nullptr;
}

void WidgetManager::DrawDeferredOverlays(std::int32_t max)
{
    // Overlays are drawn over the frame being drawn; outside drawing they wait.
    if (!mOverlayContext)
        return;
    // Each round draws the entries of the current priority and finds the lowest remaining one.
    // With priorities 5 and 2, the first round draws nothing and finds 2, the next draws 2 and
    // finds 5. A max of 5 stops there and leaves 5 pending, so max itself is excluded.
    for (;;) {
        std::int32_t current = mOverlayMinPriority;
        std::int32_t next = kNoOverlay;
        // An index and a fresh size check stay valid if DrawOverlay makes the vector grow.
        for (std::size_t i = 0; i < mOverlays.size(); ++i) {
            if (!mOverlays[i].mWidget)
                continue;
            if (mOverlays[i].mPriority != current) {
                next = std::min(next, mOverlays[i].mPriority);
                continue;
            }
            VORN_RTNEVER();
            // Moving the pointer out empties the entry, so later rounds skip it.
            boost::intrusive_ptr<Widget> w = std::move(mOverlays[i].mWidget);
            Graphics context(*mOverlayContext);
            context.ExchangeTranslation({ w->mX - mMouseDest.mX, w->mY - mMouseDest.mY });
            w->DrawOverlay(context, current);
        }
        mOverlayMinPriority = next;
        if (next == kNoOverlay) {
            mOverlays.clear();
            return;
        }
        if (next >= max)
            return;
    }
}

void WidgetManager::SetFocus(Widget* w)
{
    if (w == mFocus)
        return;
    if (mFocus) {
        boost::intrusive_ptr<Widget> old(mFocus);
        old->LostFocus();
    }
    // Null or a widget of another manager just clears the focus. While the application is
    // unfocused the widget is only recorded; the manager's GotFocus notifies it later.
    if (w && w->mManager == this) {
        mFocus = w;
        if (mAppFocused)
            w->GotFocus();
    } else {
        mFocus = nullptr;
    }
}

void WidgetManager::SetCapture(Widget* w)
{
    boost::intrusive_ptr<Widget> old(mCapture);
    // Replaced before CaptureLost, so the callback already sees the new capture.
    mCapture = w;
    if (old && old != w)
        old->CaptureLost();
}

void WidgetManager::DisableWidget(Widget* w)
{
    if (!w)
        return;
    boost::intrusive_ptr<Widget> keep(w);
    if (w == mCapture) {
        mCapture = nullptr;
        w->CaptureLost();
    }
    if (w == mHoverWidget) {
        mHoverWidget = nullptr;
        Leave(w);
    }
    if (w == mPressedWidget) {
        mPressedWidget = nullptr;
        constexpr int kButtons[] = { kLeftButton, kRightButton, kMiddleButton };
        constexpr int kClicks[] = { 1, -1, 3 };
        // Sends one release per held button, using the click codes of ButtonBit: held bits 5 give
        // clicks 1 and then 3.
        for (int i = 0; i < 3; ++i) {
            if (mHeldButtons & kButtons[i]) {
                w->mPressed = false;
                w->MouseUpClicks(mMouseX - w->mX, mMouseY - w->mY, kClicks[i]);
            }
        }
        mHeldButtons = 0;
    }
    if (w == mFocus) {
        mFocus = nullptr;
        w->LostFocus();
    }
    if (w == mModalBase)
        mModalBase = nullptr;
}

void WidgetManager::RemoveWidget(Widget* w)
{
    // Capture is dropped without CaptureLost, unlike in DisableWidget.
    if (w && w == mCapture)
        mCapture = nullptr;
    WidgetContainer::RemoveWidget(w);
}

bool WidgetManager::OnCommand(const nstd::string& command, Widget*)
{
    vorn::RaiseAppCommand({ command, nstd::string(), 0 });
    return true;
}

bool WidgetManager::OnValue(Widget*, int, int, vorn::TypedValue*)
{
    VORN_ASSERT(false);
    return true;
}

} // namespace Quodle

#pragma once

// The root of the widget tree and the only way input reaches widgets. The application feeds it
// mouse, keyboard and focus events, runs its update passes from the frame loop and its draw pass
// from the frame drawing. It keeps the widgets that input concerns (hovered, pressed, focused,
// capturing, popup, base modal), maps window mouse coordinates into the game screen, and keeps
// the table of keys held down.

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_quodle/widgets/WidgetContainer.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <list>

namespace Quodle {

class WidgetManager : public WidgetContainer {
public:
    static constexpr int kKeyCount = 255;
    static constexpr std::int32_t kNoOverlay = 0x7fffffff;
    // Tree flags by default: update, draw, clip, mouse and focus.
    static constexpr std::int32_t kDefaultTreeFlags = 61;
    // Button bits of mHeldButtons and mPhysicalButtons.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;

    struct DeferredOverlay {
        boost::intrusive_ptr<Widget> mWidget;
        std::int32_t mPriority = 0;
    };
    struct ModalRecord {
        Widget* mBaseModal = nullptr;
        Widget* mPreviousBaseModal = nullptr;
        Widget* mPreviousFocus = nullptr;
        FlagsMod mPreviousBelowModalFlags;
    };

    // The program's one manager, made and deleted with the application object.
    static void CreateInstance();
    static void DestroyInstance();
    static WidgetManager* Instance();

    WidgetManager();
    ~WidgetManager() override;

    // Window client coordinates to game coordinates, through the rectangles of Resize.
    void MapMouse(int& x, int& y) const;
    // dest: the presentation rectangle in the window; source: the game screen.
    void Resize(const TRect<int>& dest, const TRect<int>& source);

    // Input entry points; each returns true.
    bool MouseDrag(int x, int y);
    bool MouseDown(int x, int y, int clicks);
    bool MouseUp(int x, int y, int clicks);
    bool MouseWheel(int delta);
    bool MouseExit(int x, int y);
    bool KeyDown(int key);
    bool KeyUp(int key);
    bool KeyChar(char c);
    bool GotFocus();
    bool LostFocus();
    // Forgets a press in progress; true when there was one.
    bool CancelMouseDown();
    // Tests again which widget is under the last mouse position, after the tree changed.
    void RehupMouse();

    // The passes; each returns whether the manager needs a redraw.
    bool UpdateFrame();
    bool UpdateFrameF(float step);
    void DrawScreen(Graphics& g);
    // Draws the pending overlays of the lowest priorities, up to max.
    void DrawDeferredOverlays(std::int32_t max);

    void SetFocus(Widget* w) override;
    void DisableWidget(Widget* w) override;
    void RemoveWidget(Widget* w) override;
    // Ends the command chain at the application.
    bool OnCommand(const nstd::string& command, Widget* sender) override;
    bool OnValue(Widget* sender, int operation, int index, vorn::TypedValue* value) override;

    Widget* FindWidgetAt(int x, int y, int& localX, int& localY) const;
    // As FindWidgetAt, but a disabled widget gives null.
    Widget* FindEnabledWidgetAt(int x, int y, int& localX, int& localY) const;
    // Through the widget's CaptureMouse; the former capture widget gets CaptureLost.
    void SetCapture(Widget* w);

    bool IsKeyDown(int key) const { return key >= 0 && key < kKeyCount && mKeysHeld[key]; }

    Widget* mCtrlTabTarget = nullptr;
    Graphics* mOverlayContext = nullptr;
    Widget* mPopup = nullptr;
    vorn::vector<DeferredOverlay> mOverlays;
    std::int32_t mOverlayMinPriority = kNoOverlay;
    bool mAppFocused = true;
    Widget* mCapture = nullptr;
    Widget* mFocus = nullptr;
    Widget* mPressedWidget = nullptr;
    Widget* mHoverWidget = nullptr;
    Widget* mModalBase = nullptr;
    FlagsMod mUnfocusedFlags;
    FlagsMod mBelowModalFlags;
    FlagsMod mDefaultBelowModalFlags { 0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS };
    std::list<ModalRecord> mModalStack;
    TRect<int> mMouseDest;
    TRect<int> mMouseSource;
    bool mMouseInside = false;
    int mMouseX = 0;
    int mMouseY = 0;
    int mPressX = 0;
    int mPressY = 0;
    int mHeldButtons = 0;
    int mPhysicalButtons = 0;
    std::uint32_t mLastInputUpdate = 0;
    bool mKeysHeld[kKeyCount] = {};
    int mLastButton = 0;
    std::int32_t mTreeFlags = kDefaultTreeFlags;
    // Shows the cursor of an index (0 arrow, 1 hand) for ShowFinger; the application sets it.
    boost::function<void(int cursorIndex)> mSetCursor;

private:
    std::int32_t FlagsInForce() const;
    ModalFlags PassFlags() const;
    // The hover handling of a plain mouse move.
    void MouseMoveTo(int x, int y);
    void DragTo(int x, int y);
    static void Enter(Widget* w);
    static void Leave(Widget* w);
    static int ButtonBit(int clicks);
};

} // namespace Quodle

#pragma once

// A visible element: a container that can be shown or hidden, enabled or disabled, focused and
// hovered, carries a colour table and insets, and receives the input that the widget manager
// routes to it. The input handlers do nothing by default; derived widgets pick what they need.

#include "vorn/_quodle/widgets/WidgetContainer.h"
#include "vorn/core/DLinked.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/Color.h"

#include <cstdint>

namespace Quodle {

struct WidgetInsets {
    std::int32_t mLeft = 0;
    std::int32_t mTop = 0;
    std::int32_t mRight = 0;
    std::int32_t mBottom = 0;
};

class Widget : public WidgetContainer, public Zeth::DLinked<Widget, 0> {
public:
    // Cursor indexes that ShowFinger asks the application for.
    static constexpr int kArrowCursor = 0;
    static constexpr int kHandCursor = 1;

    explicit Widget(int id = 0);
    ~Widget() override;

    using WidgetContainer::MarkDirty;
    using WidgetContainer::MarkDirtyFull;

    // Called on the moved widget after BringToFront, SendToBack, PutBehind and PutInFront.
    virtual void OrderInManagerChanged();
    virtual void SetVisible(bool visible);
    // Replaces the colour table with n rows of red, green, blue and alpha (or opaque rgb) bytes.
    virtual void SetColors(const std::uint8_t (*rgba)[4], int n);
    virtual void SetColors(const std::uint8_t (*rgb)[3], int n);
    // Grows the table with opaque black as needed. A widget reads a handful of colours: an index
    // from kColorCount on names none and is ignored, so that a script cannot grow the table
    // without end.
    static constexpr int kColorCount = 256;
    virtual void SetColor(int index, const Zeth::Color& color);
    virtual Zeth::Color GetColor(int index, const Zeth::Color& fallback) const;
    // A shared opaque black for an index out of range.
    virtual const Zeth::Color& GetColor(int index) const;
    // False: only widgets that show text take it.
    virtual bool SetText(const nstd::string& text, int index);
    virtual void SetDisabled(bool disabled);
    virtual void ShowFinger(bool on);
    virtual void ResizeRect(const TRect<int>& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void DrawOverlay(Graphics& g, int priority);
    virtual void DrawOverlay(Graphics& g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(char c);
    // Tab moves the focus to mFocusNext, or with Shift held to mFocusPrev.
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    // button: 0 left, 1 right, 2 middle; clicks: 1 single, 2 double.
    virtual void MouseDown(int x, int y, int button, int clicks);
    // The manager's click codes: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
    virtual void MouseDownClicks(int x, int y, int clicks);
    virtual void MouseUp(int x, int y, int button, int clicks);
    virtual void MouseUpClicks(int x, int y, int clicks);
    virtual void MouseUpPoint(int x, int y);
    virtual void MouseDrag(int x, int y, int dx, int dy);
    virtual void MouseWheel(int delta);
    // False lets the point through to what lies behind (x, y in the widget's coordinates).
    virtual bool IsPointVisible(int x, int y);
    virtual void MarkDirty();
    virtual void MarkDirtyFull();
    virtual void CaptureMouse();
    virtual void ReleaseMouse();
    virtual void CaptureLost();
    // In the parent's coordinates.
    virtual bool Contains(int x, int y) const;
    virtual TRect<int> GetInsetRect() const;

    bool mVisible = true;
    bool mHittable = true;
    bool mDisabled = false;
    bool mFocused = false;
    bool mPressed = false;
    bool mHovered = false;
    bool mSeeThrough = false;
    bool mHandCursor = false;
    bool mTakesFocus = false;
    std::int32_t mWidgetId = 0;
    vorn::vector<Zeth::Color> mColorTable;
    WidgetInsets mInsets;
    Widget* mFocusPrev = nullptr;
    Widget* mFocusNext = nullptr;

private:
    // Splits the manager's click code into a button and a click count.
    static void SplitClicks(int clicks, int& button, int& count);
};

} // namespace Quodle

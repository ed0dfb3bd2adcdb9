/*
 * Turns the virtual calls of the widget system into lines of text in a log that several widgets
 * can share, which makes the order between widgets testable. Each override builds its line and
 * passes it to Record, which puts the widget's name in front. Optional hooks let a test act in the
 * middle of an update or draw pass or shape the hit area. The log is held by reference, so it must
 * outlive the widgets that write to it.
 */
#pragma once

// A widget that writes every call it receives into a shared log, as "name:Event(args)", so that
// tests can check which widget got what, with which coordinates and in which order.

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

namespace gui_testing {

using Log = std::vector<std::string>;

class RecordingWidget : public Quodle::Widget {
public:
    // The geometry goes straight into the fields, not through Resize, so building a widget writes
    // nothing to the log.
    RecordingWidget(Log& log, std::string name, int x = 0, int y = 0, int w = 0, int h = 0, int layer = 0)
        : mName(std::move(name))
        , mLog(log)
    {
        mX = x;
        mY = y;
        mWidth = w;
        mHeight = h;
        mLayer = layer;
    }
    // The flag tells a test when the last reference has gone. The bool belongs to the test and
    // must outlive the widget.
    ~RecordingWidget() override
    {
        if (mDestroyed)
            *mDestroyed = true;
    }

    // The hook runs after the line is recorded, so a widget that removes itself or others in the
    // hook still shows its own update first.
    void Update() override
    {
        Widget::Update();
        Record("Update");
        if (mOnUpdate)
            mOnUpdate();
    }
    // The step is cut to a whole number: 3.0 is logged as 3 and 0.5 would be logged as 0.
    void UpdateF(float step) override { Record("UpdateF(" + std::to_string(static_cast<int>(step)) + ")"); }
    // Records where the widget draws on the screen and the clip it draws under, both absolute.
    void Draw(Quodle::Graphics& g) override
    {
        int x = 0;
        int y = 0;
        // A Graphics knows only its offset from its parent, so the sum along the chain gives the
        // screen position. A widget at (10, 20) in a panel at (100, 50) adds up to (110, 70).
        for (const Quodle::Graphics* c = &g; c; c = c->Parent()) {
            x += c->Translation().mX;
            y += c->Translation().mY;
        }
        Quodle::TRect<int> clip = g.Clip();
        // The clip is relative to the widget's own origin, so the same sum makes it absolute,
        // while width and height stay as they are.
        mLastClip = { clip.mX + x, clip.mY + y, clip.mWidth, clip.mHeight };
        Record("Draw@" + std::to_string(x) + "," + std::to_string(y));
        if (mOnDraw)
            mOnDraw();
    }
    // Unlike Draw, this logs the translation of the given Graphics alone, without adding its
    // parents.
    void DrawOverlay(Quodle::Graphics& g, int priority) override
    {
        Record("DrawOverlay(" + std::to_string(priority) + ")@" + std::to_string(g.Translation().mX) + ","
            + std::to_string(g.Translation().mY));
    }
    void MouseEnter() override { Record("MouseEnter"); }
    void MouseLeave() override { Record("MouseLeave"); }
    void MouseMove(int x, int y) override { Record("MouseMove" + Point(x, y)); }
    void MouseDown(int x, int y, int button, int clicks) override
    {
        Record("MouseDown" + Point(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
    }
    void MouseUp(int x, int y, int button, int clicks) override
    {
        Record("MouseUp" + Point(x, y) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
    }
    void MouseDrag(int x, int y, int dx, int dy) override
    {
        Record("MouseDrag" + Point(x, y) + Point(dx, dy));
    }
    void MouseWheel(int delta) override { Record("MouseWheel(" + std::to_string(delta) + ")"); }
    void GotFocus() override
    {
        Widget::GotFocus();
        Record("GotFocus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Record("LostFocus");
    }
    void KeyDown(int key) override
    {
        Widget::KeyDown(key);
        Record("KeyDown(" + std::to_string(key) + ")");
    }
    void KeyUp(int key) override { Record("KeyUp(" + std::to_string(key) + ")"); }
    void KeyChar(char c) override { Record("KeyChar(" + std::to_string(static_cast<int>(c)) + ")"); }
    void CaptureLost() override { Record("CaptureLost"); }
    void OrderInManagerChanged() override { Record("OrderChanged"); }
    // Without a hook every point counts as visible, so the widget is solid over its whole hit
    // rectangle.
    bool IsPointVisible(int x, int y) override { return mPointVisible ? mPointVisible(x, y) : true; }

    std::string mName;
    std::function<void()> mOnUpdate;
    std::function<void()> mOnDraw;
    std::function<bool(int, int)> mPointVisible;
    bool* mDestroyed = nullptr;
    Quodle::TRect<int> mLastClip;

private:
    static std::string Point(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
    void Record(const std::string& event) { mLog.push_back(mName + ":" + event); }

    Log& mLog;
};

using WidgetPtr = boost::intrusive_ptr<RecordingWidget>;

// The returned pointer is itself a reference, so a widget that also sits in a container has a
// count of two.
inline WidgetPtr MakeWidget(
    Log& log, const std::string& name, int x = 0, int y = 0, int w = 0, int h = 0, int layer = 0)
{
    return WidgetPtr(new RecordingWidget(log, name, x, y, w, h, layer));
}

// The names of a container's children, back to front.
inline std::vector<std::string> ChildNames(const Quodle::WidgetContainer& container)
{
    std::vector<std::string> names;
    // The cast is unchecked, so the container may hold only RecordingWidgets.
    for (Quodle::Widget* w = container.FirstChild(); w; w = container.NextChild(w))
        names.push_back(static_cast<RecordingWidget*>(w)->mName);
    return names;
}

} // namespace gui_testing

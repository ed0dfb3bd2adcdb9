/*
 * Exercises the widget tree through a manager as its root: child order, moving and removing
 * children, update and draw passes, hit tests, redraw marks and commands. Most tests build small
 * trees of recording widgets and compare the shared log or the list of child names with the
 * expected order. Children are kept back to front, so drawing follows the list while a hit test
 * prefers its far end. The tests hold their own references to the widgets, which keeps them alive
 * after removal unless a test drops those references on purpose.
 */
#include "RecordingWidget.h"

#include <gtest/gtest.h>

using namespace gui_testing;
using Quodle::Widget;
using Quodle::WidgetManager;
using Strings = std::vector<std::string>;

TEST(WidgetContainer, ChildrenStaySortedByLayer)
{
    Log log;
    WidgetManager manager;
    WidgetPtr a = MakeWidget(log, "a", 0, 0, 10, 10, 0);
    WidgetPtr c = MakeWidget(log, "c", 0, 0, 10, 10, 2);
    WidgetPtr b = MakeWidget(log, "b", 0, 0, 10, 10, 1);
    WidgetPtr b2 = MakeWidget(log, "b2", 0, 0, 10, 10, 1);
    manager.AddWidget(a.get());
    manager.AddWidget(c.get());
    // The widget of layer 1 comes last but lands below the one of layer 2, because the layer
    // decides before the order of adding. A newcomer goes in front of others in its own layer, as
    // b2 does after b.
    manager.AddWidget(b.get());
    EXPECT_EQ(ChildNames(manager), (Strings { "a", "b", "c" }));
    manager.AddWidget(b2.get());
    EXPECT_EQ(ChildNames(manager), (Strings { "a", "b", "b2", "c" }));

    log.clear();
    // Sending to the back moves a widget only within its layer. Here c is alone in layer 2 and
    // keeps its place, but it is still told that its order changed.
    manager.SendToBack(c.get());
    EXPECT_EQ(ChildNames(manager), (Strings { "a", "b", "b2", "c" }));
    EXPECT_EQ(log, (Log { "c:OrderChanged" }));
    manager.SendToBack(b2.get());
    EXPECT_EQ(ChildNames(manager), (Strings { "a", "b2", "b", "c" }));
    manager.BringToFront(b2.get());
    EXPECT_EQ(ChildNames(manager), (Strings { "a", "b", "b2", "c" }));
    manager.PutBehind(b2.get(), b.get());
    EXPECT_EQ(ChildNames(manager), (Strings { "a", "b2", "b", "c" }));
    manager.PutInFront(b2.get(), b.get());
    EXPECT_EQ(ChildNames(manager), (Strings { "a", "b", "b2", "c" }));
    // Placing a widget relative to itself leaves the ring as it was.
    manager.PutInFront(b.get(), b.get());
    manager.PutBehind(b.get(), b.get());
    EXPECT_EQ(ChildNames(manager), (Strings { "a", "b", "b2", "c" }));
    // The parent holds exactly one reference throughout.
    EXPECT_EQ(b2->RefCount(), 2);
}

TEST(WidgetContainer, AddingAWidgetWithAParentMovesIt)
{
    Log log;
    WidgetManager manager;
    WidgetPtr first = MakeWidget(log, "first", 0, 0, 100, 100);
    WidgetPtr second = MakeWidget(log, "second", 100, 0, 100, 100);
    WidgetPtr child = MakeWidget(log, "child", 0, 0, 10, 10);
    WidgetPtr sibling = MakeWidget(log, "sibling", 0, 0, 10, 10);
    manager.AddWidget(first.get());
    manager.AddWidget(second.get());
    first->AddWidget(child.get());
    first->AddWidget(sibling.get());

    // Adding takes the child out of its old parent first, so it never has two parents. The count
    // stays at two, one for the test and one for the new parent.
    second->AddWidget(child.get());
    EXPECT_EQ(ChildNames(*first), (Strings { "sibling" }));
    EXPECT_EQ(ChildNames(*second), (Strings { "child" }));
    EXPECT_EQ(child->mParent, second.get());
    EXPECT_EQ(child->RefCount(), 2);

    // Adding to the same parent again keeps a single entry.
    second->AddWidget(child.get());
    EXPECT_EQ(ChildNames(*second), (Strings { "child" }));
    EXPECT_EQ(child->RefCount(), 2);
}

TEST(WidgetContainer, RemovalDuringAPassSkipsTheRemovedAndGoesOn)
{
    Log log;
    WidgetManager manager;
    WidgetPtr a = MakeWidget(log, "a");
    WidgetPtr b = MakeWidget(log, "b");
    WidgetPtr c = MakeWidget(log, "c");
    bool bDestroyed = false;
    bool aDestroyed = false;
    b->mDestroyed = &bDestroyed;
    a->mDestroyed = &aDestroyed;
    manager.AddWidget(a.get());
    manager.AddWidget(b.get());
    manager.AddWidget(c.get());
    // a removes its successor b and then itself while the update pass stands on a.
    Widget* rawA = a.get();
    Widget* rawB = b.get();
    a->mOnUpdate = [&manager, rawA, rawB] {
        manager.RemoveWidget(rawB);
        manager.RemoveWidget(rawA);
    };
    // From here on the manager holds the last lasting references, so removal destroys the widgets.
    // The pass must hold a itself while its hook is still running.
    b.reset();
    a.reset();
    log.clear();
    manager.UpdateFrame();
    // b was next in line when it was removed and gets no update, while c behind it is still
    // reached.
    EXPECT_EQ(log, (Log { "a:Update", "c:Update" }));
    EXPECT_TRUE(bDestroyed);
    EXPECT_TRUE(aDestroyed) << "the pass lets go of the removed widget once its step is over";
    EXPECT_EQ(ChildNames(manager), (Strings { "c" }));

    // The same while drawing.
    WidgetPtr d = MakeWidget(log, "d");
    WidgetPtr e = MakeWidget(log, "e");
    manager.AddWidget(d.get());
    manager.AddWidget(e.get());
    // c removes its direct successor while the draw pass stands on it. The test still holds d, so
    // this checks only that the pass skips d and reaches e.
    c->mOnDraw = [&] { manager.RemoveWidget(d.get()); };
    log.clear();
    Quodle::Graphics g;
    manager.DrawScreen(g);
    EXPECT_EQ(log, (Log { "c:Draw@0,0", "e:Draw@0,0" }));
}

TEST(WidgetContainer, UpdateRunsOncePerManagerFrame)
{
    Log log;
    WidgetManager manager;
    WidgetPtr a = MakeWidget(log, "a");
    manager.AddWidget(a.get());
    manager.UpdateFrame();
    Quodle::ModalFlags flags { WidgetManager::kDefaultTreeFlags, WidgetManager::kDefaultTreeFlags, true };
    // The manager has already updated this widget in the current frame, so a second call in the
    // same frame does nothing. Only the next UpdateFrame lets it update again.
    a->UpdateAll(flags);
    EXPECT_EQ(log, (Log { "a:Update" }));
    manager.UpdateFrame();
    EXPECT_EQ(log, (Log { "a:Update", "a:Update" }));
    EXPECT_EQ(a->mUpdateCount, 2u);
    // The manager's own Update does not run; it counts frames instead.
    EXPECT_EQ(manager.mUpdateCount, 2u);

    // Without the update bit nothing updates; the variable pass reaches children before parents.
    WidgetPtr inner = MakeWidget(log, "inner");
    a->AddWidget(inner.get());
    log.clear();
    manager.UpdateFrameF(3.0f);
    EXPECT_EQ(log, (Log { "inner:UpdateF(3)", "a:UpdateF(3)" }));
    // Taking the update bit from a stops the fixed pass for a and everything below it. The
    // variable pass skips only a, so inner still gets its call.
    a->mFlagsRemove = Quodle::WIDGETFLAGS_UPDATE;
    log.clear();
    manager.UpdateFrame();
    manager.UpdateFrameF(1.0f);
    EXPECT_EQ(log, (Log { "inner:UpdateF(1)" }))
        << "the variable pass applies a container's flags to itself only";
}

TEST(WidgetContainer, DrawingNestsTranslationAndClipBackToFront)
{
    Log log;
    WidgetManager manager;
    WidgetPtr panel = MakeWidget(log, "panel", 100, 50, 200, 100);
    WidgetPtr button = MakeWidget(log, "button", 10, 20, 300, 30);
    WidgetPtr hidden = MakeWidget(log, "hidden", 0, 0, 10, 10);
    WidgetPtr top = MakeWidget(log, "top", 0, 0, 1024, 768);
    manager.AddWidget(panel.get());
    panel->AddWidget(button.get());
    panel->AddWidget(hidden.get());
    hidden->SetVisible(false);
    manager.AddWidget(top.get());
    Quodle::Graphics g;
    manager.DrawScreen(g);
    EXPECT_EQ(log, (Log { "panel:Draw@100,50", "button:Draw@110,70", "top:Draw@0,0" }));
    // The button reaches past the panel's right edge and is clipped to the panel.
    EXPECT_EQ(button->mLastClip, (Quodle::TRect<int> { 110, 70, 190, 30 }));
    EXPECT_FALSE(panel->mNeedsRedraw);

    // The button may now draw beyond its parent and gets its full width of 300 back.
    panel->mClipChildren = false;
    manager.DrawScreen(g);
    EXPECT_EQ(button->mLastClip, (Quodle::TRect<int> { 110, 70, 300, 30 }));
}

TEST(WidgetContainer, HitTestFindsTheDeepestFrontMostWidget)
{
    Log log;
    WidgetManager manager;
    WidgetPtr back = MakeWidget(log, "back", 0, 0, 400, 400);
    WidgetPtr panel = MakeWidget(log, "panel", 100, 100, 200, 200);
    WidgetPtr inner = MakeWidget(log, "inner", 10, 10, 50, 50);
    WidgetPtr glass = MakeWidget(log, "glass", 0, 0, 400, 400);
    manager.AddWidget(back.get());
    manager.AddWidget(panel.get());
    panel->AddWidget(inner.get());
    manager.AddWidget(glass.get());
    // The glass lets points through everywhere but its top-left corner.
    glass->mPointVisible = [](int x, int y) { return x < 5 && y < 5; };

    struct Case {
        int x, y;
        const char* expected;
        int localX, localY;
    };
    // The last two numbers are the point relative to the widget found. For (115, 120) that is
    // minus the panel's (100, 100) and minus the inner widget's (10, 10), giving (5, 10). The
    // point (180, 180) lies past the inner widget, which ends at 160, so the panel gets it.
    const Case cases[] = {
        { 2, 2, "glass", 2, 2 },
        { 115, 120, "inner", 5, 10 },
        { 180, 180, "panel", 80, 80 },
        { 350, 350, "back", 350, 350 },
        { 500, 500, nullptr, 0, 0 },
    };
    for (const Case& c : cases) {
        int x = -1;
        int y = -1;
        Widget* found = manager.FindWidgetAt(c.x, c.y, x, y);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        if (!c.expected) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(static_cast<RecordingWidget*>(found)->mName, c.expected);
        EXPECT_EQ(x, c.localX);
        EXPECT_EQ(y, c.localY);
    }

    int x = 0;
    int y = 0;
    // A widget that cannot be hit does not block the point, which goes to its parent behind it.
    inner->mHittable = false;
    EXPECT_EQ(manager.FindWidgetAt(115, 120, x, y), panel.get());
    // An inset of 60 on the left moves the panel's hit area from x = 100 to x = 160, so a point at
    // 150 falls through to the widget behind.
    panel->mInsets = { 60, 0, 0, 0 };
    EXPECT_EQ(manager.FindWidgetAt(150, 150, x, y), back.get()) << "only the inset rectangle is hit";
    // Without the mouse bit the whole panel is passed over, although its rectangle contains the
    // point.
    panel->mFlagsRemove = Quodle::WIDGETFLAGS_ALLOW_MOUSE;
    panel->mInsets = {};
    EXPECT_EQ(manager.FindWidgetAt(180, 180, x, y), back.get());
    panel->mFlagsRemove = 0;
    // A disabled widget still covers what lies behind it. The plain search returns it, and the
    // search for enabled widgets returns null instead of going on to the one at the back.
    panel->mDisabled = true;
    EXPECT_EQ(manager.FindWidgetAt(180, 180, x, y), panel.get());
    EXPECT_EQ(manager.FindEnabledWidgetAt(180, 180, x, y), nullptr);
}

TEST(WidgetContainer, DirtyMarksReachOverlappingSiblings)
{
    Log log;
    WidgetManager manager;
    manager.Resize({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 });
    WidgetPtr screen = MakeWidget(log, "screen", 0, 0, 1024, 768);
    WidgetPtr left = MakeWidget(log, "left", 0, 0, 100, 100);
    WidgetPtr over = MakeWidget(log, "over", 50, 50, 100, 100);
    WidgetPtr away = MakeWidget(log, "away", 500, 500, 10, 10);
    WidgetPtr nested = MakeWidget(log, "nested", 0, 0, 10, 10);
    for (const WidgetPtr& w : { screen, left, over, away })
        manager.AddWidget(w.get());
    left->AddWidget(nested.get());
    // Adding and changing widgets sets marks as well, so each step starts from a tree with none.
    auto clearMarks = [&] {
        manager.mNeedsRedraw = false;
        for (const WidgetPtr& w : { screen, left, over, away, nested })
            w->mNeedsRedraw = false;
    };

    clearMarks();
    left->MarkDirty();
    EXPECT_TRUE(manager.mNeedsRedraw);
    EXPECT_TRUE(left->mNeedsRedraw);
    EXPECT_TRUE(over->mNeedsRedraw) << "in front and overlapping";
    EXPECT_FALSE(screen->mNeedsRedraw) << "behind: an opaque widget hides it";
    EXPECT_FALSE(away->mNeedsRedraw);

    // Hiding must redraw what lies behind, down to the first opaque widget that covers it all.
    clearMarks();
    // The screen lies behind and covers the hidden area, so it is redrawn. That would paint over
    // everything in front of it, which is why even the distant widget is marked.
    over->SetVisible(false);
    EXPECT_TRUE(left->mNeedsRedraw);
    EXPECT_TRUE(screen->mNeedsRedraw);
    EXPECT_TRUE(away->mNeedsRedraw) << "whatever lies on a redrawn widget is redrawn too";

    // A translucent widget always takes the full rule.
    clearMarks();
    over->SetVisible(true);
    // Showing the widget has just marked things again. Those marks must go, or the check below
    // could pass without the translucent rule.
    clearMarks();
    over->mTranslucent = true;
    over->MarkDirty();
    EXPECT_TRUE(screen->mNeedsRedraw);

    // Below the top level a mark stops at the parent.
    clearMarks();
    nested->MarkDirty();
    EXPECT_TRUE(nested->mNeedsRedraw);
    EXPECT_TRUE(left->mNeedsRedraw);
    EXPECT_FALSE(manager.mNeedsRedraw);

    clearMarks();
    // This marks the manager and its direct children but goes no deeper, so the nested widget
    // stays unmarked.
    manager.MarkAllDirty();
    EXPECT_TRUE(manager.mNeedsRedraw && screen->mNeedsRedraw && away->mNeedsRedraw);
    EXPECT_FALSE(nested->mNeedsRedraw);
}

TEST(Widget, ColourTableGrowsWithOpaqueBlack)
{
    Log log;
    WidgetPtr w = MakeWidget(log, "w");
    const Zeth::Color red { 255, 0, 0, 128 };
    w->SetColor(3, red);
    // Setting index 3 on an empty table grows it to four entries and fills 0 to 2 with opaque
    // black.
    ASSERT_EQ(w->mColorTable.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w->GetColor(i), (Zeth::Color { 0, 0, 0, 255 }));
    EXPECT_EQ(w->GetColor(3), red);
    // Reading past the end does not grow the table. It gives opaque black, or the fallback if the
    // caller passes one.
    EXPECT_EQ(w->GetColor(9), (Zeth::Color { 0, 0, 0, 255 }));
    EXPECT_EQ(w->GetColor(9, red), red);
    // An index no widget reads (a script's 2^31 - 1) grows nothing.
    for (const int beyond : { Quodle::Widget::kColorCount, 2147483647, -1 })
        w->SetColor(beyond, red);
    EXPECT_EQ(w->mColorTable.size(), 4u);
    // The highest index allowed is one below kColorCount, and it grows the table to its full size.
    w->SetColor(Quodle::Widget::kColorCount - 1, red);
    EXPECT_EQ(w->mColorTable.size(), static_cast<std::size_t>(Quodle::Widget::kColorCount));
    const std::uint8_t rgb[][3] = { { 1, 2, 3 } };
    // The new list replaces the table instead of overwriting its first entries, so the size drops
    // to 1. The three bytes carry no alpha, and the colour becomes opaque.
    w->SetColors(rgb, 1);
    ASSERT_EQ(w->mColorTable.size(), 1u);
    EXPECT_EQ(w->GetColor(0), (Zeth::Color { 1, 2, 3, 255 }));
}

TEST(Widget, ClickCodesSplitIntoButtonAndCount)
{
    Log log;
    WidgetPtr w = MakeWidget(log, "w");
    // The sign picks the button and the size gives the count: 2 is a double click of button 0 and
    // -2 one of button 1. The code 3 stands apart and means a single click of button 2.
    for (int clicks : { 1, 2, -1, -2, 3 })
        w->MouseDownClicks(4, 5, clicks);
    w->MouseUpClicks(6, 7, -1);
    EXPECT_EQ(log,
        (Log { "w:MouseDown(4,5) b0 c1", "w:MouseDown(4,5) b0 c2", "w:MouseDown(4,5) b1 c1",
            "w:MouseDown(4,5) b1 c2", "w:MouseDown(4,5) b2 c1", "w:MouseUp(6,7) b1 c1" }));
}

TEST(WidgetContainer, FindWidgetIsBelowAndCommandsBubbleUp)
{
    Log log;
    WidgetPtr root = MakeWidget(log, "root");
    WidgetPtr a = MakeWidget(log, "a");
    WidgetPtr a1 = MakeWidget(log, "a1");
    WidgetPtr b = MakeWidget(log, "b");
    a->mWidgetId = 1;
    a1->mWidgetId = 7;
    b->mWidgetId = 7;
    root->AddWidget(a.get());
    a->AddWidget(a1.get());
    root->AddWidget(b.get());
    // Two widgets share the id 7. The search goes down into a before it moves on to b, so a1 is
    // found first.
    EXPECT_EQ(root->FindWidget(7), a1.get()) << "depth first, each child before its own children";
    EXPECT_EQ(root->FindWidget(42), nullptr);
    // The first widget counts as below when it comes earlier in the order a, a1, b. Null arguments
    // give false.
    EXPECT_TRUE(root->IsBelow(a1.get(), b.get()));
    EXPECT_FALSE(root->IsBelow(b.get(), a.get()));
    EXPECT_FALSE(root->IsBelow(nullptr, nullptr));

    // Stands at the top of the tree and takes commands by returning true. The recording widgets do
    // not override OnCommand, so for them the base class passes a command on to the parent.
    struct Listener : RecordingWidget {
        using RecordingWidget::RecordingWidget;
        bool OnCommand(const nstd::string& command, Widget* sender) override
        {
            heard = std::string(command.c_str()) + " from " + static_cast<RecordingWidget*>(sender)->mName;
            return true;
        }
        std::string heard;
    };
    boost::intrusive_ptr<Listener> listener(new Listener(log, "listener"));
    listener->AddWidget(root.get());
    // The command climbs from a1 through a and root to the listener, while the sender remains the
    // widget that started it.
    EXPECT_TRUE(a1->OnCommand("cm:go", a1.get()));
    EXPECT_EQ(listener->heard, "cm:go from a1");
    listener->RemoveWidget(root.get());
    EXPECT_FALSE(a1->OnCommand("cm:go", a1.get())) << "a detached tree has nobody to take it";
}

/*
 * Drives ListWidget both directly and through a WidgetManager fed with mouse events, and checks
 * item order, limits, scrolling, highlighting and drawing. Mouse moves set mHotItem after the
 * listener agrees, and a press then clicks the highlighted item. The scroll bar and the list keep
 * each other informed: the list sets the bar's range and page, and the bar's value sets the list's
 * mTopItem. Results are read from the listener's log, the stub font's record of drawn text and the
 * shapes collected from a draw.
 */
#include "DrawnShapes.h"
#include "RecordingWidget.h"
#include "StubFont.h"

#include "vorn/_quodle/widgets/ListWidget.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gui_testing;
using Quodle::ListWidget;
using Quodle::ScrollbarWidget;
using Quodle::WidgetManager;

namespace {

// Writes each callback as a string into one log, so a test can compare the calls, their arguments
// and their order at once.
struct RecordingListListener : Quodle::ListListener {
    void ItemClicked(ListWidget*, int index, int clicks) override
    {
        log.push_back("Clicked(" + std::to_string(index) + "," + std::to_string(clicks) + ")");
    }
    void ListDetached(ListWidget*) override { log.push_back("Detached"); }
    bool HotItemChanged(ListWidget*, int oldIndex, int newIndex) override
    {
        log.push_back("Hot(" + std::to_string(oldIndex) + "," + std::to_string(newIndex) + ")");
        return acceptHighlight;
    }

    // Returned from HotItemChanged; false makes the list drop the new highlight.
    bool acceptHighlight = true;
    std::vector<std::string> log;
};

std::vector<std::string> Texts(const ListWidget& list)
{
    std::vector<std::string> texts;
    for (const ListWidget::Item& item : list.mItems)
        texts.emplace_back(item.mText.c_str());
    return texts;
}

// A list of rows 20 pixels high at (100, 100, 200, 100) with a 16-pixel scroll bar.
struct ListFixture : ::testing::Test {
    // The bar gets its width of 16 before it is attached, since the list places it by that width;
    // its height of 10 gives way to the list's 100.
    ListFixture()
    {
        manager.Resize({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 });
        list->mRowHeight = 20;
        list->Resize(100, 100, 200, 100);
        bar->Resize(0, 0, 16, 10);
        list->AttachScroller(bar.get(), false, false);
        manager.AddWidget(list.get());
    }

    // Declaration order matters: the list's initialiser uses font and listener, so both must come
    // first. Members are destroyed in reverse, which leaves listener until last.
    RecordingListListener listener;
    WidgetManager manager;
    boost::intrusive_ptr<StubFont> font = MakeStubFont();
    boost::intrusive_ptr<ListWidget> list { new ListWidget(3, font, &listener) };
    boost::intrusive_ptr<ScrollbarWidget> bar { new ScrollbarWidget(1, nullptr) };
};

TEST(ListWidget, SortedAppendsMoveForwardUnsortedOnesStayLast)
{
    ListWidget list(1, nullptr, nullptr);
    // The return value is the index where the item ends up: "b" goes to 0, "a" moves in front of
    // it to 0, "c" stays last at 2, and "ab" lands between "a" and "b" at 1.
    EXPECT_EQ(list.AppendItem("b", true), 0);
    EXPECT_EQ(list.AppendItem("a", true), 0);
    EXPECT_EQ(list.AppendItem("c", true), 2);
    EXPECT_EQ(list.AppendItem("ab", true), 1);
    EXPECT_EQ(Texts(list), (std::vector<std::string> { "a", "ab", "b", "c" }));

    ListWidget unsorted(2, nullptr, nullptr);
    for (const char* text : { "b", "a", "c" })
        unsorted.AppendItem(text, false);
    EXPECT_EQ(Texts(unsorted), (std::vector<std::string> { "b", "a", "c" }));

    // A predicate of the user's own: longest first.
    ListWidget byLength(3, nullptr, nullptr);
    byLength.mOrder = [](const ListWidget::Item& a, const ListWidget::Item& b) {
        // A negative result puts a first: for "xxx" against "x" it is 1 - 3 = -2, so the longer
        // text leads.
        return static_cast<int>(b.mText.size()) - static_cast<int>(a.mText.size());
    };
    for (const char* text : { "xx", "x", "xxx" })
        byLength.AppendItem(text, true);
    EXPECT_EQ(Texts(byLength), (std::vector<std::string> { "xxx", "xx", "x" }));
}

TEST_F(ListFixture, SetTextAppendsRenamesClearsAndRefusesOtherIndexes)
{
    for (const char* text : { "one", "two", "three" })
        EXPECT_TRUE(list->SetText(text, ListWidget::kAppend));
    EXPECT_EQ(list->mItems[2].mColorIndex, ListWidget::kItemColor);
    EXPECT_EQ(bar->mScrollMax, 3.0f);

    // With three items, 5 is past the end, and -3 is neither an item nor one of the special
    // indexes.
    EXPECT_FALSE(list->SetText("five", 5));
    EXPECT_FALSE(list->SetText("minus", -3));
    // A full list takes no more (a script appending in every frame).
    ListWidget full(4, nullptr, nullptr);
    for (int i = 0; i < ListWidget::kItemLimit; ++i)
        full.AppendItem("x", false);
    EXPECT_EQ(full.AppendItem("x", false), -1);
    EXPECT_FALSE(full.SetText("more", ListWidget::kAppend));
    EXPECT_EQ(full.ItemCount(), ListWidget::kItemLimit);
    // Nor a text that takes its items past their bytes, appended or renaming one (a script making
    // its items long in every frame).
    ListWidget wordy(4, nullptr, nullptr);
    const std::string text(ListWidget::kTextLimit / 2, 'x');
    const nstd::string half(text.c_str(), text.size());
    EXPECT_TRUE(wordy.SetText(half, ListWidget::kAppend));
    EXPECT_TRUE(wordy.SetText(half, ListWidget::kAppend));
    EXPECT_FALSE(wordy.SetText("x", ListWidget::kAppend));
    // A rename is judged by the total it would leave: two halves plus one byte is over the limit.
    // Renaming the item to "short" frees enough for one more append.
    EXPECT_FALSE(wordy.SetText(half + "x", 0));
    EXPECT_TRUE(wordy.SetText("short", 0));
    EXPECT_TRUE(wordy.SetText("more", ListWidget::kAppend));
    EXPECT_EQ(wordy.ItemCount(), 3);
    EXPECT_TRUE(list->SetText("TWO", 1));
    EXPECT_EQ(Texts(*list), (std::vector<std::string> { "one", "TWO", "three" }));

    // Set by hand so that clearing has a highlight to reset; index 1 would otherwise point into an
    // empty list.
    list->mHotItem = 1;
    EXPECT_TRUE(list->SetText("", ListWidget::kClearAll));
    EXPECT_EQ(list->ItemCount(), 0);
    EXPECT_EQ(list->mHotItem, -1);
    EXPECT_EQ(bar->mScrollMax, 0.0f);
}

TEST_F(ListFixture, LayoutPlacesTheScrollBarAndCountsTheRowsThatFit)
{
    // Margins of 4 above and below leave 92 of the 100 pixels, and 92 / 20 gives 4 whole rows. The
    // bar sits at 200 - 16 = 184.
    EXPECT_EQ(list->mRowsShown, 4);
    EXPECT_EQ(bar->mScrollPage, 4.0f);
    EXPECT_EQ(bar->mX, 184);
    EXPECT_EQ(bar->mHeight, 100);

    list->AttachScroller(bar.get(), true, false);
    EXPECT_EQ(bar->mX, 0);
    list->Resize(100, 100, 200, 20);
    // Only 12 pixels remain inside the margins, less than a row, yet the count does not fall below
    // 1.
    EXPECT_EQ(list->mRowsShown, 1);

    // Without a row height the font's line height counts: two rows of 16 in 48 pixels less the margins.
    list->mRowHeight = -1;
    list->Resize(100, 100, 200, 48);
    EXPECT_EQ(list->mRowsShown, 2);
}

TEST_F(ListFixture, HoverHighlightsTheRowUnderTheMouseAndAPressClicksIt)
{
    for (const char* text : { "a", "b", "c" })
        list->AppendItem(text, false);
    struct Case {
        int y, hot;
    };
    // Rows start 4 pixels below the list's top at 100.
    for (const Case& c :
        { Case { 103, -1 }, Case { 104, 0 }, Case { 124, 1 }, Case { 150, 2 }, Case { 175, -1 } }) {
        manager.MouseDrag(150, c.y);
        EXPECT_EQ(list->mHotItem, c.hot) << c.y;
    }

    manager.MouseDrag(150, 130);
    // The move before this may have logged a highlight change; clearing leaves just the click to
    // compare. Its count of 2 comes from MouseDown, not from the 1 passed to MouseUp.
    listener.log.clear();
    manager.MouseDown(150, 130, 2);
    manager.MouseUp(150, 130, 1);
    EXPECT_EQ(listener.log, (std::vector<std::string> { "Clicked(1,2)" }));

    // Scrolled by one row, a point on the second row is the third item.
    for (const char* text : { "d", "e", "f" })
        list->AppendItem(text, false);
    bar->SetScrollValue(1);
    EXPECT_EQ(list->mTopItem, 1.0f);
    manager.MouseDrag(150, 131);
    // (131 - 104) / 20 is row 1, and adding the top item 1 gives index 2.
    EXPECT_EQ(list->mHotItem, 2);

    manager.MouseDrag(600, 600);
    EXPECT_EQ(list->mHotItem, -1);
}

// The refused highlight leaves mHotItem at -1, so the press has no item to click and the log keeps
// its single entry.
TEST_F(ListFixture, ARefusedHighlightSendsNoClick)
{
    list->AppendItem("a", false);
    listener.acceptHighlight = false;
    manager.MouseDrag(150, 110);
    EXPECT_EQ(listener.log, (std::vector<std::string> { "Hot(-1,0)" }));
    EXPECT_EQ(list->mHotItem, -1);
    manager.MouseDown(150, 110, 1);
    manager.MouseUp(150, 110, 1);
    EXPECT_EQ(listener.log, (std::vector<std::string> { "Hot(-1,0)" }));
}

// Twelve items with four shown let the bar go up to 8. The steps are 0 + 5 = 5, then 10 cut to 8,
// then 8 - 5 = 3.
TEST_F(ListFixture, TheWheelScrollsFiveItemsClampedByTheBar)
{
    for (int i = 0; i < 12; ++i)
        list->AppendItem(std::to_string(i).c_str(), false);
    list->MouseWheel(-120);
    EXPECT_EQ(bar->mScrollValue, 5.0f);
    list->MouseWheel(-120);
    EXPECT_EQ(bar->mScrollValue, 8.0f);
    list->MouseWheel(120);
    EXPECT_EQ(bar->mScrollValue, 3.0f);
    EXPECT_EQ(list->mTopItem, 3.0f);
}

TEST_F(ListFixture, TheCursorFollowsTheHighlightAndLeavingTheManagerTellsTheListener)
{
    std::vector<int> cursors;
    manager.mSetCursor = [&](int index) { cursors.push_back(index); };
    list->mHandCursor = true;
    list->AppendItem("a", false);
    manager.MouseDrag(150, 110);
    // Still inside the list but below its only row, so the highlight goes and the arrow returns.
    manager.MouseDrag(150, 190);
    // Entering shows the arrow, as nothing is highlighted yet.
    EXPECT_EQ(cursors, (std::vector<int> { 0, 1, 0 }));
    // The callback holds a reference to the local cursors, while the manager belongs to the
    // fixture and outlives this body, so it must be dropped here.
    manager.mSetCursor.clear();

    listener.log.clear();
    manager.RemoveWidget(list.get());
    EXPECT_EQ(listener.log.back(), "Detached");
}

TEST_F(ListFixture, DrawingWrapsLongItemsAroundWidgetsLaidOverTheListAndRecountsThePage)
{
    const Zeth::Color selection(0, 0, 128, 255);
    // 100 pixels wide: a text area of 92, nine characters of the stub font.
    list->Resize(100, 100, 100, 100);
    list->AttachScroller(nullptr, false, false);
    for (const char* text : { "aaaa bbbb cccc", "aaaa bbbb", "dddd eeee ffff" })
        list->AppendItem(text, false);
    list->mChosenItem = 0;
    std::vector<Shape> rows = ShapesIn(DrawShapes(*list), kFilledQuadCode, selection);
    ASSERT_EQ(rows.size(), 1u);
    // At nine characters a line the items take 2, 1 and 2 rows of 20 pixels. The first is
    // therefore 40 high, and all three would need 100 pixels, more than the 92 available.
    EXPECT_EQ(rows[0].h, 40);
    // Two items of two rows fit whole in the 92 pixels.
    EXPECT_EQ(list->mRowsShown, 2);

    // A widget over the right half of the second item's row shortens its line to one word.
    Log log;
    // The second item starts at 100 + 4 + 40 = 144, so its first row spans 144 to 164 and meets
    // this widget at 150 to 160. Text from 104 has 56 pixels before 160, and "bbbb" moves to a
    // second row.
    WidgetPtr over = MakeWidget(log, "over", 160, 150, 30, 10);
    manager.AddWidget(over.get());
    list->mChosenItem = 1;
    rows = ShapesIn(DrawShapes(*list), kFilledQuadCode, selection);
    ASSERT_EQ(rows.size(), 1u);
    // Shapes are in the list's own coordinates: the margin of 4 plus the first item's 40.
    EXPECT_EQ(rows[0].y, 44);
    EXPECT_EQ(rows[0].h, 40);
}

TEST_F(ListFixture, ItemsDrawInTheirColoursTheHighlightedAndSelectedOnesInTheirOwn)
{
    for (const char* text : { "a", "b", "c" })
        list->AppendItem(text, false);
    // Both indexes are set directly, so the colours are tested without mouse events or the
    // listener's consent.
    list->mHotItem = 1;
    list->mChosenItem = 2;
    DrawShapes(*list);
    ASSERT_EQ(font->drawn.size(), 3u);
    EXPECT_EQ(font->drawn[0].color, Zeth::Color(0, 0, 0, 255));
    EXPECT_EQ(font->drawn[1].color, Zeth::Color(0, 192, 0, 255));
    EXPECT_EQ(font->drawn[2].color, Zeth::Color(255, 255, 255, 255));
    // Left-justified at the margin, one row of 20 apart, the line's top at the row's top.
    EXPECT_EQ(font->drawn[0].at.mX, 4);
    EXPECT_EQ(font->drawn[1].at.mY - font->drawn[0].at.mY, 20);
}

} // namespace

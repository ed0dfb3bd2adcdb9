/*
 * Holds text items, draws them as rows that wrap around widgets lying over the list, and turns
 * mouse movement and presses into highlights and clicks for a listener. The scroll position
 * travels in a loop: the wheel only moves the scroll bar, the bar clamps the value and calls
 * ScrollMoved, and that sets mTopItem, from which Draw starts. In the other direction the list
 * gives the bar its item count as maximum and its visible rows as page. The page is first
 * estimated from the height, then corrected by Draw once wrapping is known.
 */
#include "vorn/_quodle/widgets/ListWidget.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace Quodle {

ListWidget::ListWidget(int id, const FontPtr& font, ListListener* listener)
    : Widget(id)
    , mTextFont(font)
    , mListener(listener)
{
    // Copied once, so giving mTextFont another font later does not change the row height. Without
    // a font it stays -1 and ItemHeight falls back.
    if (font)
        mRowHeight = font->LineHeight();
    // In the order of the colour table indexes, from kBackgroundColor to kSelectedItemColor.
    static const std::uint8_t kColors[][3] = {
        { 255, 255, 255 },
        { 255, 255, 255 },
        { 0, 0, 0 },
        { 0, 192, 0 },
        { 0, 0, 128 },
        { 255, 255, 255 },
    };
    SetColors(kColors, static_cast<int>(std::size(kColors)));
}

int ListWidget::Compare(const Item& a, const Item& b)
{
    return a.mText.compare(b.mText);
}

bool ListWidget::SetText(const nstd::string& text, int index)
{
    // Both indexes refer to items that are about to go, so they are reset with them. Setting the
    // bar's maximum to 0 also clamps its value to 0, which brings mTopItem back through
    // ScrollMoved.
    if (index == kClearAll) {
        mItems.clear();
        mTextBytes = 0;
        mHotItem = -1;
        mChosenItem = -1;
        MarkDirty();
        if (mScroller)
            mScroller->SetScrollMax(0);
    } else if (index == kAppend) {
        return AppendItem(text, false) >= 0;
    } else if (index >= 0 && index < ItemCount()) {
        // The replaced text does not count against the limit: with 100 bytes held, renaming a
        // 30-byte item leaves 70 for the others.
        const std::size_t others = mTextBytes - mItems[index].mText.size();
        if (text.size() > kTextLimit - others)
            return false;
        mItems[index].mText = text;
        mTextBytes = others + text.size();
        MarkDirty();
    } else {
        return false;
    }
    return true;
}

int ListWidget::AppendItem(const nstd::string& text, bool sort)
{
    // Compared by subtraction, because adding a huge size to mTextBytes could wrap around.
    // mTextBytes must therefore stay at or below kTextLimit.
    if (ItemCount() >= kItemLimit || text.size() > kTextLimit - mTextBytes)
        return -1;
    mItems.push_back(Item { text });
    mTextBytes += text.size();
    int index = ItemCount() - 1;
    if (sort) {
        // One insertion step, which relies on the items before it being in order already. Adding
        // "b" to "a", "c" swaps once and returns 1. Equal items stop the loop, so they keep the
        // order in which they were added.
        for (; index > 0 && mOrder(mItems[index - 1], mItems[index]) > 0; --index)
            std::swap(mItems[index - 1], mItems[index]);
    }
    MarkDirty();
    RecomputePage();
    if (mScroller)
        mScroller->SetScrollMax(static_cast<float>(ItemCount()));
    return index;
}

void ListWidget::AttachScroller(ScrollbarWidget* scroller, bool leftPlacement, bool hideWhenIdle)
{
    // The old bar holds a plain pointer to this list, so it is cleared before the bar is let go;
    // otherwise a bar kept alive elsewhere would go on scrolling this list.
    if (mScroller) {
        mScroller->mListener = nullptr;
        RemoveWidget(mScroller.get());
    }
    mScroller = scroller;
    mLeftScroller = leftPlacement;
    if (scroller) {
        scroller->mListener = this;
        scroller->SetHideWhenIdle(hideWhenIdle);
        AddWidget(scroller);
    }
    Resize(mX, mY, mWidth, mHeight);
}

void ListWidget::SetHotItem(int index)
{
    if (index == mHotItem)
        return;
    // The listener is asked while mHotItem still holds the old index. It is asked about -1 too,
    // where either answer gives -1.
    if (mListener)
        mHotItem = mListener->HotItemChanged(this, mHotItem, index) ? index : -1;
    else
        mHotItem = index;
}

int ListWidget::ItemHeight() const
{
    // A height of 0 (a font without metrics) would leave no rows to count.
    if (mRowHeight > 0)
        return mRowHeight;
    if (mTextFont && mTextFont->LineHeight() > 0)
        return mTextFont->LineHeight();
    return 8;
}

void ListWidget::RecomputePage()
{
    const int h = ItemHeight();
    // A height of 108 with rows of 20 gives (108 - 8) / 20 = 5. Anything too small for one row,
    // even a height of 0, still counts as 1, so the page is never 0.
    mRowsShown = mHeight > h + 2 * kMargin ? (mHeight - 2 * kMargin) / h : 1;
    if (mScroller)
        mScroller->SetScrollPage(static_cast<float>(mRowsShown));
}

void ListWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    if (mScroller) {
        const int barWidth = mScroller->mWidth;
        // The bar's position is relative to the list: in a list 200 wide, a bar of 16 on the right
        // starts at 184.
        mScroller->Resize(mLeftScroller ? 0 : mWidth - barWidth, 0, barWidth, mHeight);
    }
    RecomputePage();
}

// Walks the siblings that follow the list in its parent and stops after six overlaps. For a list
// at x 10 with its text area at 4, a widget at x 100 and 50 wide starts at 100 - 2 - 10 = 88,
// which is 84 within the area, and is 54 wide if the area reaches that far.
vorn::vector<TRect<int>> ListWidget::Obstacles(const TRect<int>& area) const
{
    static constexpr int kMaxObstacles = 6;
    static constexpr int kGap = 2;
    vorn::vector<TRect<int>> obstacles;
    if (!mParent)
        return obstacles;
    for (Widget* w = mParent->NextChild(this); w && static_cast<int>(obstacles.size()) < kMaxObstacles;
         w = mParent->NextChild(w)) {
        if (!w->mVisible)
            continue;
        // The sibling in the list's coordinates, clipped to the text area.
        const int left = std::max(w->mX - kGap - mX, area.mX);
        const int top = std::max(w->mY - kGap - mY, area.mY);
        const int right = std::min(w->mX + w->mWidth + kGap - mX, area.mX + area.mWidth);
        const int bottom = std::min(w->mY + w->mHeight + kGap - mY, area.mY + area.mHeight);
        if (left < right && top < bottom)
            obstacles.push_back({ left - area.mX, top - area.mY, right - left, bottom - top });
    }
    return obstacles;
}

// With an area of 200 and an obstacle at x 120 from y 30 to 50, a line of height 16 at y 20 ends
// at 120, while one at y 0 keeps the full 200.
int ListWidget::LineEnd(const vorn::vector<TRect<int>>& obstacles, int top, int height, int areaWidth)
{
    int end = areaWidth;
    for (const TRect<int>& r : obstacles) {
        // A widget over the start of the line leaves the line alone: text would not fit beside it.
        if (r.mX > 0 && r.mY < top + height && top < r.mY + r.mHeight)
            end = std::min(end, r.mX);
    }
    return end;
}

void ListWidget::Draw(Graphics& g)
{
    if (GetColor(kBackgroundColor).alpha > 0) {
        g.SetColor(GetColor(kBackgroundColor));
        g.FillRect(0, 0, mWidth, mHeight);
    }
    // A list made without a font takes the context's font at its first drawing and keeps it. The
    // row height may change with it, so the page is counted again.
    if (!mTextFont) {
        if (!g.GetFont())
            return;
        mTextFont = g.GetFont();
        RecomputePage();
    }
    const int h = ItemHeight();
    // Centres the text in a row of fixed height: a row of 20 with a line height of 14 moves it
    // down by 3.
    const int textOffset = mRowHeight > 0 ? (h - mTextFont->LineHeight()) / 2 : 0;
    int left = kMargin;
    int right = kMargin;
    if (mScroller && mScroller->mVisible)
        (mLeftScroller ? left : right) += mScroller->mWidth;
    if (mMarkImage)
        left += mMarkImage->mWidth;
    const TRect<int> area { left, kMargin, mWidth - left - right, mHeight - 2 * kMargin };
    const vorn::vector<TRect<int>> obstacles
        = mItemAlign == kAlignLeft ? Obstacles(area) : vorn::vector<TRect<int>> {};

    int x = left;
    int flags = Graphics::kLineTop | 1;
    if (mItemAlign == kAlignCentre) {
        x = mWidth / 2;
        flags = Graphics::kLineTop;
    } else if (mItemAlign == kAlignRight) {
        x = mWidth - right - 1;
        flags = Graphics::kLineTop | 2;
    }

    g.ClipRect(area);
    // The fraction is dropped, so a value of 2.7 draws item 2 in full at the top.
    const int first = static_cast<int>(mTopItem);
    const int last = std::min(first + mRowsShown + 1, ItemCount() - 1);
    int y = kMargin;
    int complete = 0;
    for (int i = std::max(first, 0); i <= last && y < mHeight - 2 * kMargin; ++i) {
        const Item& item = mItems[i];
        const bool hot = i == mHotItem;
        const bool chosen = i == mChosenItem;
        Font* font = hot && mHotFont ? mHotFont.get() : mTextFont.get();
        int colorIndex = item.mColorIndex;
        if (hot)
            colorIndex = kHotItemColor;
        // Tested after the highlight, so the selected colour wins when an item is both. A shorter
        // colour table keeps the colour chosen so far.
        if (chosen && mColorTable.size() > kSelectedItemColor)
            colorIndex = kSelectedItemColor;

        // Split the item into the lines that fit, skipping blanks at the start of a continuation.
        struct Line {
            int start, length;
        };
        vorn::vector<Line> lines;
        const char* text = item.mText.c_str();
        const int size = static_cast<int>(item.mText.size());
        for (int pos = 0, lineY = y; pos < size; lineY += h) {
            if (!lines.empty()) {
                while (pos < size && text[pos] == ' ')
                    ++pos;
                if (pos == size)
                    break;
            }
            // Measured anew for each line, since an obstacle may narrow one line and not the next.
            // The variable goes in as the width available and is read back as the number of
            // characters that fit.
            int used = LineEnd(obstacles, lineY - kMargin, h, area.mWidth);
            Graphics::WrapLine(*font, text + pos, size - pos, flags, &used);
            // At least one character is taken even where none fits; otherwise pos would stand
            // still and the loop would not end.
            used = std::clamp(used, 1, size - pos);
            lines.push_back({ pos, used });
            pos += used;
        }
        const int rows = std::max(static_cast<int>(lines.size()), 1);

        // Wrapping comes before this because the fill has to cover all the item's lines and lie
        // under its text.
        if (chosen || (hot && mFillHotRow)) {
            g.SetColor(GetColor(kSelectionFillColor));
            g.FillRect(0, y, mWidth, h * rows);
        }
        if (mMarkImage)
            g.DrawImage(
                mMarkImage.get(), left - mMarkImage->mWidth, y + (h - mMarkImage->mHeight) / 2, false);
        // The line is drawn in its colour times the context's, so the context stays white.
        const Zeth::Color color = GetColor(colorIndex);
        g.SetFont(font);
        g.SetColor(Zeth::Color(255, 255, 255, 255));
        for (const Line& line : lines) {
            g.WriteLine(text + line.start, line.length, { x, y + textOffset }, color, flags, nullptr);
            y += h;
        }
        if (lines.empty())
            y += h;
        if (y <= mHeight - kMargin)
            ++complete;
    }

    // The page becomes the number of items that fit completely, which wrapping can make smaller
    // than the estimate. With ten items, going from 5 to 3 moves the last scroll position from 5
    // to 7, so the end stays reachable.
    complete = std::max(complete, 1);
    if (complete != mRowsShown) {
        mRowsShown = complete;
        if (mScroller)
            mScroller->SetScrollPage(static_cast<float>(mRowsShown));
    }
    if (mShowBorder && GetColor(kOutlineColor).alpha >= 1) {
        // The rows were clipped to the text area, which would cut the border off.
        g.ClipRect({ 0, 0, mWidth, mHeight });
        g.SetColor(GetColor(kOutlineColor));
        g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

void ListWidget::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (mListener)
        mListener->ListDetached(this);
}

bool ListWidget::HoverMatters() const
{
    return GetColor(kItemColor) != GetColor(kHotItemColor) || mHotFont != mTextFont || mHandCursor;
}

void ListWidget::MouseMove(int /*x*/, int y)
{
    // Without a highlight from here, MouseDown has no item to report unless SetHotItem is called
    // from elsewhere.
    if (!HoverMatters())
        return;
    // Rounded down, so that the margin above the first row highlights nothing.
    int index = static_cast<int>(std::floor(static_cast<float>(y - kMargin) / ItemHeight() + mTopItem));
    if (index < 0 || index >= ItemCount())
        index = -1;
    if (index == mHotItem)
        return;
    SetHotItem(index);
    MarkDirty();
    // Reads mHotItem rather than index, because the listener may have refused the highlight.
    Widget::ShowFinger(mHotItem != -1 && mHandCursor);
}

void ListWidget::MouseLeave()
{
    SetHotItem(-1);
    MarkDirty();
    Widget::ShowFinger(false);
}

void ListWidget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int clicks)
{
    // The highlight decides what was pressed, not the coordinates, so an item the listener refused
    // to highlight gets no click.
    if (mHotItem != -1 && mListener)
        mListener->ItemClicked(this, mHotItem, clicks);
}

void ListWidget::MouseWheel(int delta)
{
    if (!mScroller || delta == 0)
        return;
    // Only the sign of delta counts: a positive one goes back five items, a negative one forward
    // five. The bar clamps the result and reports it through ScrollMoved.
    mScroller->SetScrollValue(mScroller->mScrollValue + (delta > 0 ? -5.0f : 5.0f));
}

void ListWidget::ShowFinger(bool on)
{
    Widget::ShowFinger(on && mHotItem != -1);
}

void ListWidget::ScrollMoved(int /*id*/, float value)
{
    mTopItem = value;
    MarkDirty();
}

} // namespace Quodle

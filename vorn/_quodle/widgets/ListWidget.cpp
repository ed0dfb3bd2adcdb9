#include "vorn/_quodle/widgets/ListWidget.h"

#include "vorn/_quodle/widgets/WidgetManager.h"

#include <cmath>
#include <utility>

namespace Quodle {

ListWidget::ListWidget(int id, const FontPtr& font, ListListener* listener)
    : Widget(id)
    , mTextFont(font)
    , mListener(listener)
{
    if (font)
        mRowHeight = font->LineHeight();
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
    if (index == kClearAll) {
        mItems.clear();
        mHotItem = -1;
        mChosenItem = -1;
        MarkDirty();
        if (mScroller)
            mScroller->SetScrollMax(0);
    } else if (index == kAppend) {
        AppendItem(text, false);
    } else if (index >= 0 && index < ItemCount()) {
        mItems[index].mText = text;
        MarkDirty();
    } else {
        return false;
    }
    return true;
}

int ListWidget::AppendItem(const nstd::string& text, bool sort)
{
    mItems.push_back(Item { text });
    int index = ItemCount() - 1;
    if (sort) {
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
    mRowsShown = mHeight > h + 2 * kMargin ? (mHeight - 2 * kMargin) / h : 1;
    if (mScroller)
        mScroller->SetScrollPage(static_cast<float>(mRowsShown));
}

void ListWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    if (mScroller) {
        const int barWidth = mScroller->mWidth;
        mScroller->Resize(mLeftScroller ? 0 : mWidth - barWidth, 0, barWidth, mHeight);
    }
    RecomputePage();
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

void ListWidget::SetCursor(int cursorIndex)
{
    if (mManager && mManager->mSetCursor)
        mManager->mSetCursor(cursorIndex);
}

void ListWidget::MouseMove(int /*x*/, int y)
{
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
    SetCursor(mHotItem != -1 && mHandCursor ? kHandCursor : kArrowCursor);
}

void ListWidget::MouseLeave()
{
    SetHotItem(-1);
    MarkDirty();
    SetCursor(kArrowCursor);
}

void ListWidget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int clicks)
{
    if (mHotItem != -1 && mListener)
        mListener->ItemClicked(this, mHotItem, clicks);
}

void ListWidget::MouseWheel(int delta)
{
    if (!mScroller || delta == 0)
        return;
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

#pragma once

// A vertical list of text items with an optional scroll bar, hover highlighting, a selected item
// and an optional mark image before each item. Clicks and highlight changes go to its listener.

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/widgets/ListListener.h"
#include "vorn/_quodle/widgets/ScrollListener.h"
#include "vorn/_quodle/widgets/ScrollbarWidget.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>

namespace Quodle {

class ListWidget : public Widget, public ScrollListener {
public:
    enum Align { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };
    // Colour table indexes.
    enum : int {
        kBackgroundColor = 0,
        kOutlineColor = 1,
        kItemColor = 2,
        kHotItemColor = 3,
        kSelectionFillColor = 4,
        kSelectedItemColor = 5,
    };
    // SetText indexes that stand for no single item.
    static constexpr int kClearAll = -2;
    static constexpr int kAppend = -1;
    // Space above and below the rows.
    static constexpr int kMargin = 4;

    struct Item {
        nstd::string mText;
        std::int32_t mColorIndex = kItemColor;
        std::int32_t mUser = 0;
    };
    // Above 0 when a belongs after b.
    using Order = boost::function<int(const Item& a, const Item& b)>;

    // font and listener may be null.
    ListWidget(int id, const FontPtr& font, ListListener* listener);

    // Orders by text.
    static int Compare(const Item& a, const Item& b);

    // index: kClearAll, kAppend or an item to rename; false for any other index, for an append to a
    // full list and for a text that would take the list past kTextLimit.
    bool SetText(const nstd::string& text, int index) override;
    // The most items a list holds, and the most bytes of text all its items hold together: a script
    // appending or renaming in every frame grows no list without end.
    static constexpr int kItemLimit = 1 << 16;
    static constexpr std::size_t kTextLimit = std::size_t { 16 } << 20;
    // With sort, the new item moves forward past every item that mOrder puts after it. Returns
    // where it ended; -1, adding nothing, once the list holds kItemLimit items or the text would take
    // it past kTextLimit.
    int AppendItem(const nstd::string& text, bool sort);
    int ItemCount() const { return static_cast<int>(mItems.size()); }
    // Replaces the scroll bar (null: none) and lays the list out again.
    void AttachScroller(ScrollbarWidget* scroller, bool leftPlacement, bool hideWhenIdle);
    // The listener may refuse the new highlight, leaving none.
    void SetHotItem(int index);

    void Resize(int x, int y, int width, int height) override;
    void Draw(Graphics& g) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseWheel(int delta) override;
    void ShowFinger(bool on) override;
    void ScrollMoved(int id, float value) override;

    boost::intrusive_ptr<ScrollbarWidget> mScroller;
    FontPtr mTextFont;
    FontPtr mHotFont;
    std::int32_t mItemAlign = kAlignLeft;
    boost::intrusive_ptr<Image> mMarkImage;
    vorn::vector<Item> mItems;
    std::size_t mTextBytes = 0;
    Order mOrder = &ListWidget::Compare;
    ListListener* mListener;
    float mTopItem = 0;
    int mRowsShown = 1;
    int mHotItem = -1;
    int mChosenItem = -1;
    bool mShowBorder = true;
    // -1: the font's line height.
    int mRowHeight = -1;
    bool mFillHotRow = false;
    bool mLeftScroller = false;

protected:
    // The height of a row: mRowHeight, else the font's line height, else 8.
    int ItemHeight() const;
    void RecomputePage();

private:
    // Highlighting shows only when it changes the colour or the font, or brings the hand cursor.
    bool HoverMatters() const;
    // Where the text of a row from top to top + height ends (relative to the text area's left) for
    // the siblings laid over the list; areaWidth when none is in the way.
    static int LineEnd(const vorn::vector<TRect<int>>& obstacles, int top, int height, int areaWidth);
    // The siblings in front of the list that overlap the text area, grown by 2 pixels, relative to it.
    vorn::vector<TRect<int>> Obstacles(const TRect<int>& area) const;
};

} // namespace Quodle

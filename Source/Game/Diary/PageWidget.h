#pragma once

// The click area of one half of the open book: it hands clicks on the page's hot spots to the
// diary, and shows them in the developer overlay. The page itself is drawn by its leaf.

#include "Game/Diary/Page.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"

class DiaryInterface;

class PageWidget : public Zeth::SGxWidget<Quodle::Widget> {
public:
    // side -1 the left page, +1 the right one.
    PageWidget(int side, DiaryInterface& diary);

    void SetPage(const PagePtr& page);
    const PagePtr& GetPage() const { return mPage; }
    // How far the page's contents are moved from the spine (negative on the left page).
    void SetOffset(int offset) { mOffset = offset; }
    int Side() const { return mSide; }

    void Draw(Quodle::Graphics& g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int button, int clicks) override;

private:
    int mSide;
    PagePtr mPage;
    int mOffset = 0;
    DiaryInterface& mDiary;
};

/*
 * Links one half of the open book to the page shown there: mouse input is turned into page
 * coordinates, hover marks are kept on the page, and a hit goes to the diary as a big picture.
 * Drawing here is for developer overlays alone.
 */
#include "Game/Diary/PageWidget.h"

#include "Game/DeveloperView.h"
#include "Game/Diary/DiaryInterface.h"

#include "vorn/_quodle/app/Graphics.h"

PageWidget::PageWidget(int side, DiaryInterface& diary)
    : SGxWidget(-1)
    , mSide(side)
    , mDiary(diary)
{
}

void PageWidget::SetPage(const PagePtr& page)
{
    // The old page may live on elsewhere, and its marks would otherwise still be set when it is
    // shown again.
    if (mPage)
        mPage->ClearMarks();
    mPage = page;
}

void PageWidget::Draw(Quodle::Graphics& g)
{
    if (!DeveloperOverlaysShown())
        return;
    DrawDeveloperFrame(g, mWidth, mHeight, 0, 0, 255, { 20, 40, 33 });
    if (!mPage)
        return;
    for (const Page::HotSpot& spot : mPage->HotSpots()) {
        // Adds the offset that the mouse handlers subtract, so the frames match the clickable
        // areas.
        const Quodle::TRect<int> rect { spot.rect.mX + mOffset, spot.rect.mY, spot.rect.mWidth, spot.rect.mHeight };
        if (spot.hover) {
            g.SetColor({ 255, 0, 0, 100 });
            g.FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        }
        g.SetColor({ 255, 0, 0, 190 });
        g.DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        DrawDeveloperLabel(g, spot.id, rect);
    }
}

void PageWidget::MouseLeave()
{
    if (mPage)
        mPage->ClearMarks();
}

void PageWidget::MouseMove(int x, int y)
{
    if (mPage)
        mPage->MarkHotSpots(x - mOffset, y);
}

void PageWidget::MouseDown(int x, int y, int, int)
{
    if (!mPage)
        return;
    const Page::BigImage hit = mPage->HitObject(x - mOffset, y);
    if (!hit.path.empty())
        mDiary.ShowBigImage(hit, hit.doOffset ? mSide : 0);
}

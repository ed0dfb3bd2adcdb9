/*
 * Paints a scroll bar's arrow button from plain rectangles: a face, a raised or pressed edge, and
 * a triangle built of four strips. The direction comes from the widget id, mSideways and
 * mArrowType together, and the disabled state only changes the triangle's colour.
 */
#include "vorn/_quodle/widgets/ScrollbuttonWidget.h"

#include "vorn/_quodle/app/Graphics.h"

namespace Quodle {

ScrollbuttonWidget::ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType)
    : ButtonWidget(id, listener)
    , mArrowType(arrowType)
{
}

void ScrollbuttonWidget::Draw(Graphics& g)
{
    static const Zeth::Color kFace(212, 212, 212, 255);
    static const Zeth::Color kLight(255, 255, 255, 255);
    static const Zeth::Color kDark(0, 0, 0, 255);
    static const Zeth::Color kShadow(132, 132, 132, 255);
    auto fill = [&g](const Zeth::Color& color, int x, int y, int w, int h) {
        g.SetColor(color);
        g.FillRect(x, y, w, h);
    };
    const int w = mWidth;
    const int h = mHeight;
    fill(kFace, 0, 0, w, h);
    // A pressed arrow moves one pixel down and right.
    int d = 0;
    if (LooksPressed()) {
        d = 1;
        // A pressed button gets one flat outline in place of the raised edges.
        g.SetColor(kShadow);
        g.DrawRect(0, 0, w - 1, h - 1);
    } else {
        fill(kLight, 1, 1, w - 2, 1);
        fill(kLight, 1, 1, 1, h - 2);
        fill(kDark, 0, h - 1, w, 1);
        fill(kDark, w - 1, 0, 1, h);
        fill(kShadow, 1, h - 2, w - 2, 1);
        fill(kShadow, w - 2, 1, 1, h - 2);
    }
    const Zeth::Color& arrow = mDisabled ? kShadow : kDark;
    // Four rows (or columns) of 1, 3, 5 and 7 pixels from the tip.
    if (!mSideways && mArrowType != 3 && mArrowType != 4) {
        // Id 0 is the scroll bar's back arrow, so with type 0 the id alone tells up from down.
        const bool up = mWidgetId == 0 || mArrowType == 1;
        // In a 16 by 16 button the up arrow has its tip at x 7, y 6 and its 7-pixel base from x 4
        // at y 9. The down arrow runs from its tip at y 9 up to its base at y 6.
        for (int i = 0; i < 4; ++i)
            fill(arrow, w / 2 - i - 1 + d, up ? (h - 4) / 2 + i + d : (h - 4) / 2 - i + 3 + d, 2 * i + 1, 1);
    } else {
        const bool left = mWidgetId == 0 || mArrowType == 3;
        for (int i = 0; i < 4; ++i)
            fill(
                arrow, left ? (w - 4) / 2 + i + d : (w - 4) / 2 - i + 3 + d, h / 2 - i - 1 + d, 1, 2 * i + 1);
    }
}

} // namespace Quodle

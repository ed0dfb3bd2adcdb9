#include "vorn/_quodle/widgets/ButtonWidget.h"

#include "vorn/_quodle/widgets/WidgetManager.h"

#include <algorithm>

namespace Quodle {

ButtonWidget::ButtonWidget(int id, ButtonListener* listener)
    : Widget(id)
    , mListener(listener ? listener : &ButtonListener::Ignore())
{
    mTranslucent = true;
    static const std::uint8_t kColors[][4] = {
        { 255, 255, 255, 255 },
        { 0, 0, 0, 255 },
        { 0, 0, 0, 255 },
        { 100, 100, 100, 255 },
        { 0, 0, 0, 255 },
        { 255, 255, 255, 255 },
        { 132, 132, 132, 255 },
        { 212, 212, 212, 255 },
        { 232, 232, 232, 255 },
    };
    SetColors(kColors, static_cast<int>(std::size(kColors)));
}

void ButtonWidget::SetTextFont(const FontPtr& font)
{
    mTextFont = font;
}

bool ButtonWidget::LooksPressed() const
{
    return mPressed && mHovered && !mDisabled;
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    if (HasImage(mGreyImage, mGreyRect))
        MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    if (mPressed && mHovered)
        mListener->ButtonHeldTick(mWidgetId);
    AdvanceHoverFade();
}

void ButtonWidget::AdvanceHoverFade()
{
    if (!mHovered) {
        if (mHoverFade > 0) {
            mHoverFade = mHoverFadeOut > 0 ? std::max(0.0f, mHoverFade - mHoverFadeOut) : 0.0f;
            MarkDirty();
        }
    } else if (mHoverFadeIn > 0 && mHoverFade < 1) {
        mHoverFade = std::min(1.0f, mHoverFade + mHoverFadeIn);
        MarkDirty();
    }
}

void ButtonWidget::MarkDirtyOnHoverChange()
{
    if (mPressed || HasImage(mHoverImage, mHoverRect) || GetColor(kLabelColor) != GetColor(kHoverLabelColor))
        MarkDirty();
}

void ButtonWidget::MouseEnter()
{
    if (mHoverFadeIn == 0 && mHoverFade > 0)
        mHoverFade = 0;
    MarkDirtyOnHoverChange();
    mListener->ButtonHoverStart(mWidgetId);
}

void ButtonWidget::MouseLeave()
{
    // Without a fade-out the hover look goes at once; with one, a button left before its fade-in
    // began starts fading out from the full hover look.
    if (mHoverFadeOut == 0 && mHoverFade > 0)
        mHoverFade = 0;
    else if (mHoverFadeOut > 0 && mHoverFade == 0)
        mHoverFade = 1;
    MarkDirtyOnHoverChange();
    mListener->ButtonHoverEnd(mWidgetId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    mListener->ButtonHoverMove(mWidgetId, x, y);
}

void ButtonWidget::MouseDown(int /*x*/, int /*y*/, int /*button*/, int clicks)
{
    MarkDirty();
    mListener->ButtonPressed(mWidgetId, clicks);
}

void ButtonWidget::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clicks*/)
{
    MarkDirty();
    // A release away from the button, or one the window only got while in the background, is no click.
    if (mHovered && mManager && mManager->mAppFocused)
        mListener->ButtonDepress(mWidgetId);
}

} // namespace Quodle

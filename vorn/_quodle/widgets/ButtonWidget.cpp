/*
 * Reports a button's mouse events to its listener and picks the button's look from its state. The
 * handlers for entering, leaving, pressing and releasing may mark the button for redraw and then
 * call the listener; Update sends the held tick and moves mHoverFade one step. Draw reads
 * mPressed, mHovered, mDisabled and the fade, hands the body to DrawImages or DrawBevel, and puts
 * the label on top. mPressed and mHovered are only read here, and drawing changes no state of the
 * button.
 */
#include "vorn/_quodle/widgets/ButtonWidget.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Quodle {

// A null listener is replaced by the shared one that ignores everything, so the event methods call
// mListener without a null check. Code that sets the public field later must keep it non-null.
ButtonWidget::ButtonWidget(int id, ButtonListener* listener)
    : Widget(id)
    , mListener(listener ? listener : &ButtonListener::Ignore())
{
    mTranslucent = true;
    // The rows follow the colour indexes of the header, so row 0 is the tint and row 8 the hovered
    // face.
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

// Dragging the mouse off a held button lifts it and dragging back pushes it in again, without
// ending the press.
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
    // The fade runs between 0 and 1 and is clamped at both ends: a fade-in speed of 0.3 gives 0.3,
    // 0.6, 0.9 and then 1. With a fade-in speed of 0 it is not raised at all, and DrawImages shows
    // the hover look from mHovered instead.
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
    // A held button changes between its pressed and raised look as the mouse crosses its edge, so
    // mPressed alone calls for a redraw.
    if (mPressed || HasImage(mHoverImage, mHoverRect) || GetColor(kLabelColor) != GetColor(kHoverLabelColor))
        MarkDirty();
}

void ButtonWidget::MouseEnter()
{
    // Drops what is left of a fade-out. AdvanceHoverFade would not raise it without a fade-in
    // speed, so the hover image would stay half transparent while the mouse is over the button.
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

void ButtonWidget::DrawStateImage(Graphics& g, const ImagePtr& image, const TRect<int>& rect, int x, int y)
{
    // A part rect without an image of its own names a part of the face image.
    Image* source = image ? image.get() : mFaceImage.get();
    // With neither an image of its own nor a face image, the state draws nothing.
    if (!source)
        return;
    const TRect<int> part = rect.mWidth != 0 ? rect : TRect<int> { 0, 0, source->mWidth, source->mHeight };
    g.DrawImageStretched(source, { x, y, mWidth, mHeight }, part);
}

void ButtonWidget::Draw(Graphics& g)
{
    if (mSkipDraw)
        return;
    const Zeth::Color saved = g.GetColor();
    // mSwapPressedLook inverts the look: such a button is drawn down at rest and raised while
    // pressed.
    const bool down = LooksPressed() != mSwapPressedLook;
    // A face or a pressed image is enough to leave out the bevel; a hover, grey or glow image
    // alone is not.
    if (HasImage(mFaceImage, mFaceRect) || HasImage(mPressedImage, mPressedRect))
        DrawImages(g, down);
    else if (!mNoBevel)
        DrawBevel(g, down);
    Font* font = mTextFont ? mTextFont.get() : g.GetFont();
    if (font && !mCaption.empty())
        DrawLabel(g, *font, down);
    g.SetColor(saved);
}

void ButtonWidget::DrawImages(Graphics& g, bool down)
{
    const Zeth::Color tint = GetColor(kTintColor);
    const bool hasFace = HasImage(mFaceImage, mFaceRect);
    const bool hasHover = HasImage(mHoverImage, mHoverRect);
    g.SetColor(tint);
    // Without a pressed image, the hover or face image is moved by one pixel right and down to
    // look pushed in. This look ends here, so it gets neither the disabled tint nor the glow.
    if (down) {
        if (HasImage(mPressedImage, mPressedRect))
            DrawStateImage(g, mPressedImage, mPressedRect, 0, 0);
        else if (hasHover)
            DrawStateImage(g, mHoverImage, mHoverRect, 1, 1);
        else
            DrawStateImage(g, mFaceImage, mFaceRect, 1, 1);
        return;
    }
    const bool hasGrey = HasImage(mGreyImage, mGreyRect);
    if (mDisabled && (hasGrey || hasFace)) {
        // A tint with alpha 0 counts as not set; the hover tint below follows the same rule.
        if (mDisabledTint.alpha > 0)
            g.SetColor(tint * mDisabledTint);
        if (hasGrey)
            DrawStateImage(g, mGreyImage, mGreyRect, 0, 0);
        else
            DrawStateImage(g, mFaceImage, mFaceRect, 0, 0);
    } else if (mHoverFade > 0 && hasHover) {
        // The face lies under the hover image only while that is partly transparent. A fade of 0.5
        // gives the hover image an alpha of 128 over the full face.
        if (hasFace && mHoverFade < 1)
            DrawStateImage(g, mFaceImage, mFaceRect, 0, 0);
        g.SetColor(tint * Zeth::Color(255, 255, 255, static_cast<int>(std::lround(mHoverFade * 255))));
        DrawStateImage(g, mHoverImage, mHoverRect, 0, 0);
    } else if (mHovered || mPressed) {
        if (mHoverTint.alpha > 0)
            g.SetColor(tint * mHoverTint);
        if (hasHover)
            DrawStateImage(g, mHoverImage, mHoverRect, 0, 0);
        else
            DrawStateImage(g, mFaceImage, mFaceRect, 0, 0);
    } else {
        DrawStateImage(g, mFaceImage, mFaceRect, 0, 0);
    }
    // The glow goes on last and in the colour the branch above left, so during a hover fade it has
    // the same alpha as the hover image.
    if ((mHovered || mPressed) && HasImage(mGlowImage, mGlowRect))
        DrawStateImage(g, mGlowImage, mGlowRect, 0, 0);
}

void ButtonWidget::DrawBevel(Graphics& g, bool down)
{
    const Zeth::Color tint = GetColor(kTintColor);
    auto fill = [&](int colorIndex, int x, int y, int w, int h) {
        g.SetColor(GetColor(colorIndex) * tint);
        g.FillRect(x, y, w, h);
    };
    const int w = mWidth;
    const int h = mHeight;
    // Light from the top left makes the box look raised; swapping the two edge colours makes it
    // look sunken.
    const int topLeft = down ? kDarkEdgeColor : kLightEdgeColor;
    const int bottomRight = down ? kLightEdgeColor : kDarkEdgeColor;
    fill(mHovered ? kHoverFaceColor : kFaceColor, 0, 0, w, h);
    fill(topLeft, 0, 0, w - 1, 1);
    fill(topLeft, 0, 0, 1, h - 1);
    fill(bottomRight, 0, h - 1, w, 1);
    fill(bottomRight, w - 1, 0, 1, h);
    if (down) {
        fill(kShadowColor, 1, 1, w - 3, 1);
        fill(kShadowColor, 1, 1, 1, h - 3);
    } else {
        fill(kShadowColor, 1, h - 2, w - 2, 1);
        fill(kShadowColor, w - 2, 1, 1, h - 2);
    }
}

// With an ascent of 12, no padding and a height of 20 the baseline lies at 17, or at 18 when down,
// where the label moves along with the pushed-in face.
void ButtonWidget::DrawLabel(Graphics& g, Font& font, bool down)
{
    int align = Graphics::kLineBaseline;
    int x = 0;
    if (mCaptionAlign == 0) {
        x = mWidth / 2;
    } else if (mCaptionAlign == 1) {
        align |= 2;
        x = mWidth;
    } else {
        align |= 1;
    }
    // The baseline sits so that the ascent is centred on the button.
    int y = (font.mAscent + font.mAscentPadding + mHeight) / 2 + 1;
    if (down) {
        ++x;
        ++y;
    }
    // The disabled colour wins over the hover colour.
    const int colorIndex = mDisabled ? kDisabledLabelColor : mHovered ? kHoverLabelColor : kLabelColor;
    // The label keeps its own colour: the tint is for the face only.
    g.SetColor(Zeth::Color(255, 255, 255, 255));
    g.SetFont(&font);
    TRect<int> extent;
    g.DrawStringWithTransform(
        extent, mCaption.c_str(), -1, { x, y }, GetColor(colorIndex), align, mWidth, Transform2D(), -1);
}

} // namespace Quodle

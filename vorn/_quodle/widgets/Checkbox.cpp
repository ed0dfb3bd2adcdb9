/*
 * Keeps an on/off state that each press flips through SetOn, which stores it, may tell the
 * listener and asks for a redraw; Draw only reads it.
 */
#include "vorn/_quodle/widgets/Checkbox.h"

#include "vorn/_quodle/app/Graphics.h"

namespace Quodle {

Checkbox::Checkbox(const ImagePtr& offImage, const ImagePtr& onImage, int id, CheckboxListener* listener)
    : Widget(id)
    , mListener(listener)
    , mOffImage(offImage)
    , mOnImage(onImage)
{
    mHandCursor = true;
}

void Checkbox::SetOn(bool checked, bool tellListener)
{
    // Stored before the call, so a listener that asks IsOn gets the new state. It is told even
    // when the state stays the same.
    mIsOn = checked;
    if (tellListener && mListener)
        mListener->CheckboxToggled(mWidgetId, mIsOn);
    MarkDirty();
}

bool Checkbox::IsOn() const
{
    return mIsOn;
}

void Checkbox::MouseDown(int /*x*/, int /*y*/, int /*button*/, int /*clicks*/)
{
    SetOn(!mIsOn, true);
}

void Checkbox::Draw(Graphics& g)
{
    // The width of mOnRect decides between two images and two parts of one; when the images needed
    // are missing, the plain box is drawn.
    if (mOnRect.mWidth == 0 && mOffImage && mOnImage) {
        g.DrawImage(mIsOn ? mOnImage.get() : mOffImage.get(), 0, 0, false);
    } else if (mOnRect.mWidth != 0 && mOffImage) {
        g.DrawImageRect(mOffImage.get(), 0, 0, mIsOn ? mOnRect : mOffRect, false);
    } else {
        g.SetColor(mBoxEdgeColor);
        g.FillRect(0, 0, mWidth, mHeight);
        g.SetColor(mBoxFillColor);
        g.FillRect(1, 1, mWidth - 2, mHeight - 2);
        if (mIsOn) {
            g.SetColor(mCrossColor);
            g.DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g.DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
}

} // namespace Quodle

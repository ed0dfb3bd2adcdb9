/*
 * Steps through an image's cels over time and draws the current one with its hotspot at the mouse
 * position. Update moves mStep on, and Draw reads it.
 */
#include "vorn/render/ImageCursor.h"

#include "compat/win32/WinCursor.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/render/RenderInterface.h"

namespace vorn {

ImageCursor::ImageCursor() = default;
ImageCursor::~ImageCursor() = default;

void ImageCursor::Activate()
{
    mActive = mImage != nullptr;
    if (mActive)
        SetCursor(nullptr);
}

void ImageCursor::Update(unsigned ms)
{
    if (mFrameCount == 0)
        return;
    mTime += 60 * ms;
    const unsigned duration = mDelays ? mDelays[mStep] : mDefaultDelay;
    if (mTime < duration)
        return;
    // The rest counts towards the next step: 80 ms add 4800, and a step of 4500 leaves 300.
    mTime -= duration;
    if (++mStep >= mFrameCount)
        mStep -= mFrameCount;
}

void ImageCursor::Draw(Render& render, int x, int y)
{
    if (!mImage)
        return;
    const int cel = static_cast<int>(mSequence ? mSequence[mStep] : mStep);
    // A cel's own hotspot overwrites the fixed one.
    if (mHotspots) {
        mHotspotX = mHotspots[cel].x;
        mHotspotY = mHotspots[cel].y;
    }
    render.DrawImageAt(mImage.get(), x - mHotspotX, y - mHotspotY, mImage->GetCelRect(cel));
}

void ImageCursor::Reset()
{
    mHotspots.reset();
    mDelays.reset();
    mSequence.reset();
    mImage.reset();
    mFrameCount = 0;
    mDefaultDelay = 0;
    mStep = 0;
    mTime = 0;
}

} // namespace vorn

/*
 * Turns horizontal drags on a button into a value from 0 to 1 and reports it to the listener.
 * LoadFromXml converts the track ends read by LoadExtra into widget coordinates; MouseDrag maps
 * the pointer to a value along that track, and Draw maps the value back to the thumb's place.
 */
#include "Gui/SliderButton.h"

#include "Gui/GuiWidgetVisitor.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/misc/MathUtil.h"

#include <algorithm>

bool SliderButton::LoadFromXml(VFS::IOArchive& archive)
{
    // The base load comes first because the conversion needs the button's size. With width 200 and
    // ends -80 and 80, the track starts at 20 and is 160 long.
    bool loaded = GuiNodeButton::LoadFromXml(archive);
    // The file gives the track from the button's centre, in any numbers: it is held within the
    // screen's reach, as the button's own place and size are, so the thumb's place is an integer
    // however it is dragged or drawn.
    const float half = static_cast<float>(mWidth / 2);
    mTrackStart = vorn::HeldToScreen(mX0 + half);
    mTrackLength = vorn::HeldToScreen(mX1 + half) - mTrackStart;
    mTrackY = HeldToReach(mTrackY) + mHeight / 2;
    return loaded;
}

void SliderButton::LoadExtra(VFS::IOArchive& archive)
{
    // Missing ends are both 0, which gives a track of no length, and MouseDrag ignores such a
    // track.
    VFS::LoadAttributeDefault(archive, "x0", mX0, 0.0f);
    VFS::LoadAttributeDefault(archive, "x1", mX1, 0.0f);
    VFS::LoadAttributeDefault(archive, "y", mTrackY, 0);
    nstd::string image;
    if (VFS::LoadAttributeDefault(archive, "image_path", image, nstd::string()) && !image.empty())
        mThumb = Quodle::Image::Get(image);
}

void SliderButton::SetValue(float value)
{
    if (value < 0.0f || value > 1.0f || value == mValue)
        return;
    // Stored before the report, so a listener that sets the same value again returns at once
    // instead of looping.
    mValue = value;
    if (mListener)
        mListener->OnSliderMove(mName, mValue);
}

void SliderButton::MouseDown(int x, int y, int button, int clicks)
{
    GuiNodeButton::MouseDown(x, y, button, clicks);
    mDragging = true;
}

void SliderButton::MouseDrag(int x, int, int, int)
{
    if (!mDragging || mTrackLength <= 0.0f)
        return;
    // The pointer is held to the track: with start 20 and length 160, x 100 gives 0.5 and x 300 is
    // held to 180, which gives 1.
    float at = std::clamp(static_cast<float>(x), mTrackStart, mTrackStart + mTrackLength);
    mValue = static_cast<float>(static_cast<int>(at) - static_cast<int>(mTrackStart)) / mTrackLength;
    if (mListener)
        mListener->OnSliderMove(mName, mValue);
}

void SliderButton::MouseUp(int x, int y, int button, int clicks)
{
    mDragging = false;
    // The release is reported before the base class handles it, even if the thumb did not move.
    if (mListener)
        mListener->OnSliderRelease(mName, mValue);
    GuiNodeButton::MouseUp(x, y, button, clicks);
}

void SliderButton::Draw(Quodle::Graphics& g)
{
    GuiNodeButton::Draw(g);
    int x = static_cast<int>(mValue * mTrackLength + mTrackStart);
    if (mThumb) {
        g.DrawImage(mThumb.get(), x, mTrackY, true);
        return;
    }
    // Without a thumb image a red bar 20 wide, centred on the value's place, stands in.
    g.SetColor(Zeth::Color { 255, 0, 0, 200 });
    g.FillRect(x - 10, 0, 20, mHeight);
    g.SetColor(Zeth::Color { 255, 255, 255, 255 });
}

void SliderButton::Accept(GuiWidgetVisitor& visitor)
{
    // The name is tested here, so SliderVisitor can set its value without a test of its own.
    if (visitor.Targets(mName))
        visitor.Visit(*this);
}

void SliderVisitor::Visit(SliderButton& slider)
{
    slider.SetValue(mValue);
}

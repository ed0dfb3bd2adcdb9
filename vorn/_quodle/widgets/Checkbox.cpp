#include "vorn/_quodle/widgets/Checkbox.h"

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

} // namespace Quodle

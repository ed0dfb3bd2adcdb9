/*
 * Fills a button from its prototype and turns its clicks into commands for the parent. The button
 * is its own listener, so the base class's click calls come back to it, and it keeps the prototype
 * to look up the command at click time.
 */
#include "vorn/_zeth/gui/MyButton.h"

#include "vorn/core/NumberText.h"

namespace Zeth::Gui {

MyButton::MyButton(const ProtoPtr& proto)
    : ButtonWidget(0, nullptr)
{
    ApplyProto(*this, *proto);
    mWidgetId = proto->idx;
    mIdText = vorn::IntToString(mWidgetId);
    mListener = this;
    mProto = proto;
    if (!proto->text.empty()) {
        mCaption = proto->text;
        SetTextFont(proto->FindFont("Font"));
    }
    proto->FindColor("grey.color", mDisabledTint);
    proto->FindColor("over.color", mHoverTint);
    mFaceImage = proto->FindImage("norm.image");
    SizeToImage();
    mHoverImage = proto->FindImage("over.image");
    mPressedImage = proto->FindImage("down.image");
    mGreyImage = proto->FindImage("grey.image");
    mGlowImage = proto->FindImage("glow.image");
}

void MyButton::SizeToImage()
{
    // Both sides must be unset: a size of 100 by -1 is left alone.
    if (mFaceImage && mWidth == -1 && mHeight == -1)
        Resize(mX, mY, mFaceImage->mWidth, mFaceImage->mHeight);
}

void MyButton::ButtonPressed(int id, int)
{
    ButtonListener::ButtonPressed(id);
}

void MyButton::ButtonDepress(int)
{
    if (!mParent)
        return;
    // Command text "open" with id 7 sends "open 7". This branch does not test the id, so -1 sends
    // "open -1".
    if (const nstd::string* command = mProto->FindString("command.text"))
        mParent->OnCommand(*command + " " + mIdText, this);
    else if (mWidgetId >= 0)
        mParent->OnCommand("ButtonDepress", this);
}

bool MyButton::SetText(const nstd::string& text, int index)
{
    if (index != -3)
        return false;
    mFaceImage = nullptr;
    nstd::string path;
    SplitImageText(text, path);
    // An empty path leaves the button without a face image and its size unchanged.
    if (!path.empty())
        mFaceImage = Quodle::Image::Get(path);
    SizeToImage();
    return true;
}

void ButtonFactory::Create(WidgetPtr& widget, const ProtoPtr& proto) const
{
    widget = new MyButton(proto);
}

} // namespace Zeth::Gui

/*
 * Builds the group widget, paints it and lets a script handle its events. The constructor reads
 * the looks and bounds and builds the children, which may be groups themselves. GroupFactory then
 * runs AttachScript as a separate step, because it can fail and the widget must then be dropped.
 * Commands and texts are offered to the script first and get the built-in handling when it does
 * not take them.
 */
#include "vorn/_zeth/gui/WidgetWrapper.h"

#include "sqwrap/VM.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/render/Transform2D.h"
#include "vorn/vfs/Vfs.h"

#include <sstream>

namespace Zeth::Gui {

WidgetWrapper::WidgetWrapper(const ProtoPtr& proto)
    : Widget(-1)
{
    ReadLooks(*proto);
    ApplyProto(*this, *proto);
    AddChildren(*proto);
}

WidgetWrapper::~WidgetWrapper()
{
    mScriptRoot.LetGo();
}

void WidgetWrapper::ReadLooks(const Proto& proto)
{
    mBackImage = proto.FindImage("back.image");
    if (proto.fillback == Proto::kOn) {
        // The default goes in first, so a fill without "back.color" still shows. Draw tests the
        // alpha, so a colour with alpha 0 paints nothing even when the fill is on.
        mBackColor = Zeth::Color(0xFF808080u);
        proto.FindColor("back.color", mBackColor);
    }
    if (proto.drawframe == Proto::kOn) {
        mFrameColor = Zeth::Color(255, 255, 255, 255);
        proto.FindColor("frame.color", mFrameColor);
    }
    proto.FindColor("text.color", mTextColor);
    proto.FindColor("text.shadow.color", mTextShadowColor);
    int flags = 0;
    if (proto.FindInt("back.flags", flags))
        mBackFlags = static_cast<std::uint32_t>(flags);
    if (proto.FindInt("align.flags", flags))
        mAlignFlags = static_cast<std::uint32_t>(flags);
    mFont = proto.FindFont("Font");
    mCaption = proto.text;
}

void WidgetWrapper::AddChildren(const Proto& proto)
{
    // A child of unknown type, or one whose script failed, comes back null and is left out while
    // its siblings are still built. A child's script function runs inside CreateWidget, before the
    // child is added here and before this widget's own script.
    for (const ProtoPtr& child : proto.children) {
        if (WidgetPtr widget = CreateWidget(child))
            AddWidget(widget.get());
    }
}

bool WidgetWrapper::AttachScript(const ProtoPtr& proto)
{
    const nstd::string* path = proto->FindString("class.path");
    Sqwrap::VM* host = ScriptHost();
    // Having no script to run counts as success; false is kept for scripts that fail.
    if (!path || !host || !host->IsOpen())
        return true;
    // Widgets are also made while a location is built on the loading thread.
    const auto held = host->Hold();
    const nstd::string file = *path + ".nut";
    std::shared_ptr<std::istream> stream
        = vorn::vfs::OpenStream(file.c_str(), vorn::vfs::kOpenRead, vorn::vfs::kScriptFile);
    // Stands in for a file that does not open, so the import still runs and the checks below judge
    // its result.
    std::istringstream nothing;
    if (mScriptRoot.IsNull())
        mScriptRoot = host->MakeRoot();
    Sqwrap::Function make = host->ImportFunction(path->c_str(), stream ? *stream : nothing, mScriptRoot);
    // A window without its script function is a window without a script; one whose script does not
    // compile or fails (reported by the machine) is no window at all.
    if (make.IsNull())
        return !host->LastCompileFailed();
    if (!make.BeginCall())
        return false;
    // The script function receives the widget first and the prototype second; the 2 given to
    // EndCall must match these pushes.
    Sqwrap::StackPush(host->Handle(), static_cast<Quodle::Widget*>(this));
    Sqwrap::StackPush(host->Handle(), static_cast<Props*>(proto.get()));
    Sqwrap::Object script;
    if (!make.EndCall(script, 2))
        return false;
    // A function that returns null leaves the widget without a script object, but the widget is
    // kept.
    if (!script.IsNull())
        mScript.Attach(script, make.GetRoot());
    return true;
}

void WidgetWrapper::Draw(Quodle::Graphics& g)
{
    // White leaves the colours multiplied by it unchanged, so an empty table means no tint.
    const Zeth::Color tint = mColorTable.empty() ? Zeth::Color(255, 255, 255, 255) : mColorTable[0];
    if (mBackColor.alpha > 0) {
        g.SetColor(tint * mBackColor);
        g.FillRect(0, 0, mWidth, mHeight);
    }
    if (mFrameColor.alpha > 0) {
        g.SetColor(tint * mFrameColor);
        g.DrawRect(1, 1, mWidth - 2, mHeight - 2);
    }
    if (mBackImage) {
        g.SetColor(tint);
        // Without flags the image is centred at its own size: 40 wide in a width of 100 starts at
        // x 30, and 140 wide starts at -20.
        if (mBackFlags != 0)
            g.DrawImageInRect(mBackImage.get(), 0, 0, mWidth, mHeight);
        else
            g.DrawImage(mBackImage.get(), (mWidth - mBackImage->mWidth) / 2,
                (mHeight - mBackImage->mHeight) / 2, false);
    }
    if (!mCaption.empty() && mTextColor.alpha >= 1) {
        // The string is drawn in the context's colour times its own: the fill, frame or image
        // must not lend theirs to the caption.
        g.SetColor(Zeth::Color(255, 255, 255, 255));
        g.SetFont(mFont.get());
        // For a width of 200 the anchor is 100, or 200 with flag 2, or 0 with flag 1. Flag 2 wins
        // when both are set.
        int x = mWidth / 2;
        if (mAlignFlags & 2)
            x = mWidth;
        else if (mAlignFlags & 1)
            x = 0;
        Quodle::TRect<int> out {};
        g.DrawStringWithTransform(out, mCaption.c_str(), static_cast<int>(mCaption.size()), { x, 0 },
            tint * mTextColor, static_cast<int>(mAlignFlags), mWidth, Transform2D(), -1);
    }
}

void WidgetWrapper::UpdateF(float step)
{
    // A hidden widget's script gets no updates. A step of 100 reaches the script as 1.0.
    if (mVisible)
        mScript.Call("onUpdate", step * 0.01f);
}

void WidgetWrapper::MouseDown(int x, int y, int button, int clicks)
{
    mScript.Call("onMouseDown", x, y, button, clicks);
}

bool WidgetWrapper::OnCommand(const nstd::string& command, Quodle::Widget* sender)
{
    if (ScriptTakes("onCommand", command, sender))
        return true;
    return Widget::OnCommand(command, sender);
}

bool WidgetWrapper::SetText(const nstd::string& text, int index)
{
    if (ScriptTakes("onSetText", text, index))
        return true;
    // Index -1 sets the caption. Index -3 sets the image, but unlike the button it insists on the
    // "!img:" prefix.
    if (index == -1) {
        mCaption = text;
        return true;
    }
    nstd::string path;
    if (index != -3 || !SplitImageText(text, path))
        return false;
    mBackImage = nullptr;
    // "!img:" alone removes the image and still counts as handled.
    if (!path.empty())
        mBackImage = Quodle::Image::Get(path);
    if (mBackImage && mWidth == -1 && mHeight == -1)
        Resize(mX, mY, mBackImage->mWidth, mBackImage->mHeight);
    return true;
}

void GroupFactory::Create(WidgetPtr& widget, const ProtoPtr& proto) const
{
    // Held by a counted pointer before the script sees it, so a reference taken and released
    // during the call cannot delete the widget. On failure this pointer drops the wrapper, and the
    // caller's widget stays as it was.
    boost::intrusive_ptr<WidgetWrapper> wrapper(new WidgetWrapper(proto));
    if (wrapper->AttachScript(proto))
        widget = wrapper;
}

} // namespace Zeth::Gui

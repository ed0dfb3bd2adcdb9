#pragma once

// The generic panel of window descriptions: a widget with a back colour, a frame, a back image, a
// caption and its child widgets, all taken from its prototype. Its prototype may name a script
// ("class.path"); the script's object then hears of presses, updates, commands and texts.

#include "sqwrap/ScriptHooks.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/gui/WidgetFactory.h"
#include "vorn/misc/Color.h"

#include <cstdint>

namespace Zeth::Gui {

class WidgetWrapper : public Quodle::Widget {
public:
    // Looks, bounds and children; the script comes with AttachScript.
    explicit WidgetWrapper(const ProtoPtr& proto);
    // The script's root goes without a collection: the last reference to the window may be a
    // script's, given back while the machine frees its values.
    ~WidgetWrapper() override;

    // Runs the script function named by "class.path" with this widget and its prototype, in a root
    // of the window's own; what it returns becomes the script object. The caller holds the widget:
    // the script takes and drops references to it. False when the script does not compile or its call
    // fails: the window is not made.
    bool AttachScript(const ProtoPtr& proto);

    void Draw(Quodle::Graphics& g) override;
    // The script's "onUpdate" gets the step in seconds.
    void UpdateF(float step) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    // The script's "onCommand" may take the command; otherwise it goes on to the parent.
    bool OnCommand(const nstd::string& command, Quodle::Widget* sender) override;
    // The script's "onSetText" may take the text; otherwise index -1 sets the caption and index -3
    // with "!img:" + path replaces the back image.
    bool SetText(const nstd::string& text, int index) override;

    Quodle::FontPtr mFont;
    nstd::string mCaption;
    // The script's globals and the functions its file defines: the window's own, gone with it.
    Sqwrap::ScriptRoot mScriptRoot;
    // A hook that fails is reported; after an error, or three overruns in a row, it is called no more.
    Sqwrap::ScriptHooks mScript;
    Zeth::Color mBackColor { 0, 0, 0, 0 };
    Zeth::Color mFrameColor { 0, 0, 0, 0 };
    Zeth::Color mTextColor { 255, 255, 255, 255 };
    Zeth::Color mTextShadowColor { 20, 20, 20, 0 };
    boost::intrusive_ptr<Quodle::Image> mBackImage;
    // Nonzero: the back image is stretched over the widget, else centred.
    std::uint32_t mBackFlags = 255;
    // Caption placement: 1 from the left edge, 2 from the right edge, else centred.
    std::uint32_t mAlignFlags = 4;

private:
    void ReadLooks(const Proto& proto);
    void AddChildren(const Proto& proto);

    // Whether the script object has the member and it answered true.
    template <class... Args> bool ScriptTakes(const char* member, const Args&... args)
    {
        const Sqwrap::Object result = mScript.Call(member, args...);
        return result.Get()._type == OT_BOOL && sq_objtobool(&result.Get());
    }
};

class GroupFactory : public WidgetFactory {
public:
    using WidgetFactory::WidgetFactory;
    void Create(WidgetPtr& widget, const ProtoPtr& proto) const override;
};

} // namespace Zeth::Gui

#pragma once

// The base of every window whose look and buttons come from a window description under "guis/":
// one node button per "Button" element, one text window per "Message" element, a background
// scene, and every button press passed on to the owner as the button's id. A window can open a
// sub-window on top of itself and, when its description asks for it ("swap_widgets"), hides its
// own buttons, background and texts meanwhile.

#include "Game/InfoTextWindow.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/GuiParents.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>

namespace VFS {
class IOArchive;
}

class GuiWidgetVisitor;

class GuiWidget : public Zeth::SGxWidget<Quodle::Widget>,
                  public Gui_ButtonParent,
                  public Gui_MenuParent,
                  public Gui_CheckBoxParent,
                  public Gui_SliderParent {
public:
    explicit GuiWidget(Gui_MenuParent* owner);
    ~GuiWidget() override;

    // Reads a window description; false (and nothing changed) when the file is missing, or when an
    // element is neither the base's nor accepted by LoadSection.
    bool LoadFromXml(const nstd::string& path);
    // Elements the base does not know; true for each one a derived window accepts.
    virtual bool LoadSection(VFS::IOArchive& archive);
    // Only with "swap_widgets": the own buttons leave the window (and come back), and the
    // background and texts are not drawn meanwhile.
    virtual void HideButtons();
    virtual void ShowButtons();
    // Opens a window on top of this one and hides the own buttons.
    virtual void SetSubWindow(Quodle::Widget* window);

    // A button of this window: its id goes to the owner.
    void OnButton(const nstd::string& name) override;
    // The sub-window answered: it is closed, whatever the answer.
    void OnMenu(const nstd::string& name) override;
    void OnCheck(const nstd::string&, bool) override { }
    void OnSliderMove(const nstd::string&, float) override { }
    void OnSliderRelease(const nstd::string&, float) override { }

    void Draw(Quodle::Graphics& g) override;

    // Every button accepts the visitor.
    void VisitButtons(GuiWidgetVisitor& visitor);
    // The first button of that id; null when there is none.
    GuiNodeButton* FindButton(const nstd::string& name) const;
    const vorn::vector<GuiNodeButtonPtr>& Buttons() const { return mButtons; }
    const vorn::vector<InfoTextWindowPtr>& Messages() const { return mMessages; }
    Quodle::Widget* SubWindow() const { return mSubWindow.get(); }
    bool ButtonsHidden() const { return mHidden; }

protected:
    void CloseSubWindow();

    vorn::vector<GuiNodeButtonPtr> mButtons;
    vorn::vector<InfoTextWindowPtr> mMessages;
    boost::intrusive_ptr<Quodle::Widget> mSubWindow;
    Gui_MenuParent* mOwner;
    bool mSwapWidgets = false;
    bool mHidden = false;
    Zeth::SGxNodePtr mBackground;

private:
    bool ReadButton(VFS::IOArchive& archive);
    void ReadMessage(VFS::IOArchive& archive);
};

using GuiWidgetPtr = boost::intrusive_ptr<GuiWidget>;

// A button described in "guis/common_buttons/common_buttons.xml" by its id, placed by its anchor
// ("rel") inside the parent rectangle. Null when the file or the id is missing.
GuiNodeButtonPtr CreateCommonButton(
    Gui_ButtonParent* owner, const nstd::string& id, const Quodle::TRect<int>& parent);

#pragma once

// A button whose look is a scene object: it plays the anima and sound entries named after its
// mouse events and state changes, and reports a click to its owner by its name.

#include "Gui/Gui_ButtonParent.h"

#include "gamelib/BaseAnimaSoundable.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxWidget.h"

namespace VFS {
class IOArchive;
}

class GuiWidgetVisitor;

class GuiNodeButton : public Zeth::SGxWidget<Quodle::Widget>, public BaseAnimaSoundable {
public:
    explicit GuiNodeButton(Gui_ButtonParent* owner);

    // The current element: "id", "obj_path", "default_disable", "rect" (centre and size), "hide"
    // and the anima and sound entries.
    virtual void LoadFromXml(VFS::IOArchive& archive);
    virtual void Accept(GuiWidgetVisitor&) { }
    void SetHidden(bool hidden);
    const nstd::string& Name() const { return mName; }

    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;

    // Clicks are first offered to GameEvent_MouseClick, whose handlers may refuse them.
    bool clickEvent = false;

private:
    bool ClickAllowed(bool down, int x, int y, int button, int clicks) const;

    nstd::string mName;
    boost::intrusive_ptr<Zeth::SGxPosition> mScene;
    Gui_ButtonParent* mOwner;
};

using GuiNodeButtonPtr = boost::intrusive_ptr<GuiNodeButton>;

#pragma once

// A button whose look is a scene object file: it draws the scene, plays the named animations and
// sounds of its entries on mouse events and state changes, answers hit tests through its own
// collision shapes and reports a click to its owner by its id. It can slide in and out through an
// appear scene and a hide scene when a GameEvent_HideGUIButton names it.

#include "GameObjects/CollisionShapes.h"
#include "GameObjects/GameEvent.h"
#include "Gui/GuiParents.h"
#include "Pauseable.h"
#include "gamelib/BaseAnimaSoundable.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/Subscriber.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>

namespace VFS {
class IOArchive;
}

class GuiWidgetVisitor;

class GuiNodeButton : public Zeth::SGxWidget<Quodle::Widget>,
                      public BaseAnimaSoundable,
                      public Pauseable,
                      public Zeth::Subscriber<GameEvent_HideGUIButton> {
public:
    explicit GuiNodeButton(Gui_ButtonParent* owner);
    ~GuiNodeButton() override;

    // Reads the current element: id, object files, placement, flags, url, collision shapes, the
    // derived class's attributes and the anima and sound entries; then builds the scenes.
    virtual bool LoadFromXml(VFS::IOArchive& archive);
    virtual void LoadExtra(VFS::IOArchive&) { }
    // The appear scene while a show or hide transition runs; the owner calls it.
    virtual void DrawAppear(Quodle::Graphics& g);
    // Every text node of the button's scene shows the text.
    using Quodle::Widget::SetText;
    virtual void SetText(const nstd::string& text);
    virtual void Accept(GuiWidgetVisitor&) { }

    // Takes the rectangle, loads the scenes (paths with their ending) and plays "Init".
    void Init(const nstd::string& objPath, const Quodle::TRect<int>& rect, const nstd::string& appearPath,
        const nstd::string& hidePath);
    // Hidden buttons are invisible and disabled.
    void SetHidden(bool hidden);
    bool IsHidden() const { return mHidden; }
    void SetDisabled(bool disabled) override;
    const nstd::string& Name() const { return mName; }
    void SetName(const nstd::string& name) { mName = name; }
    void SetOwner(Gui_ButtonParent* owner) { mOwner = owner; }
    Zeth::SGxNode* MainScene() const { return mMain.get(); }

    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    bool IsPointVisible(int x, int y) override;
    void OnEvent(GameEvent_HideGUIButton& event) override;

    // Clicks are first offered to GameEvent_MouseClick, whose handlers may refuse them (the heads-up
    // display and the belt pack let the location veto their buttons' clicks).
    bool clickEvent = false;

protected:
    // With the click event on, the location may refuse the click (GameEvent_MouseClick).
    bool ClickAllowed(int x, int y, int button, int clicks, bool down);
    void StartTransition(bool hide, float rate);
    // The collision shapes, and the name over the hovered rectangle, in the developer view.
    void DrawDeveloperOverlay(Quodle::Graphics& g);

    std::function<void()> mUrlAction;
    nstd::string mName;
    boost::intrusive_ptr<Zeth::SGxVisibility> mAppear;
    boost::intrusive_ptr<Zeth::SGxVisibility> mHide;
    CollisionShapes mShapes;
    boost::intrusive_ptr<Zeth::SGxPosition> mMain;
    bool mTransition = false;
    bool mHidden = false;
    float mTransitionLeft = 0.0f; // seconds
    Gui_ButtonParent* mOwner;

private:
    void ShowTransitionEnd();
};

using GuiNodeButtonPtr = boost::intrusive_ptr<GuiNodeButton>;

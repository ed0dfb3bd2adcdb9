#pragma once

// A close-up container: the detail view that opens over a level when the player looks into
// something. A framed rectangle with its own objects and selection, a close button, a darkened
// background and a zoom from the spot that opened it. The level opens it by adding it as a child;
// it zooms out and removes itself to close.

#include "Game/ContainerInfo.h"
#include "Game/GameObj_SelectionManager.h"
#include "Game/ZoomFade.h"
#include "GameObjects/GameObjectCloseUp.h"
#include "Gui/Gui_ButtonParent.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>

class GameObject;
class InfoWindow;
class Level_Board;
class Selected_Obj;

class Container : public Zeth::SGxWidget<Quodle::Widget>, public Gui_ButtonParent, public GameObjectCloseUp {
public:
    static constexpr float kZoomTime = 0.4f;
    static constexpr std::int32_t kDarkAlpha = 160;

    Container(const boost::intrusive_ptr<ContainerInfo>& info, Level_Board* level);
    ~Container() override;

    // Opening and closing.
    void AddedToManager(Quodle::WidgetManager* manager) override;
    void RemovedFromManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    void DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseUp(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y, int dx, int dy) override;
    bool IsPointVisible(int x, int y) override;
    void OnButton(const nstd::string& name) override;

    // What the container's objects ask of it.
    const nstd::string& GetCloseUpName() const override { return name; }
    bool IsCloseUpOpen() const override { return open; }
    Quodle::TRect<int> GetCloseUpRect() const override { return description->rect; }
    GameObjectCloseUp* GetParentCloseUp() const override { return nullptr; }
    bool ClosesOnTake() const override { return description->close; }
    // A container closes when all its objects are done.
    void OnObjectDone(GameObject&) override { CloseAfterDelay(); }

    // Starts zooming out; with force even while the close permission delay runs.
    void RequestClose(bool force);
    // When every object of the container is done, asks for the closing after the default delay.
    void CloseAfterDelay();
    void SetBoundObjectDone();
    // Every object finishes at once.
    void FinishObjects();
    bool HasObject(const nstd::string& objectName) const { return description->HasObject(objectName); }
    // The short name of the object pressed at the last mouse-down; empty when none.
    nstd::string GetPressedObjectName() const;
    void Bind(Selected_Obj& hand);
    // Puts an object of the level into the container.
    void AddObject(GameObject& object);
    // While the zoom is at rest at full size.
    bool IsZoomAtRest() const { return zoom.GetProgress() == 1.0f; }
    bool AllObjectsDone() const;
    bool IsOpen() const { return open; }
    bool InRect(int x, int y) const;

    float time = 0.0f;
    boost::intrusive_ptr<InfoWindow> frame;
    Level_Board* owner;
    float closePermissionDelay = 0.0f;
    GameObj_SelectionManager selection;
    nstd::string name;
    GameObject* boundObject = nullptr;
    bool boundObjectPending = false;
    vorn::vector<GameObject*> objects;
    boost::intrusive_ptr<Zeth::SGxVecGroup> sceneGroup;
    boost::intrusive_ptr<Zeth::SGxPosition> scenePosition;
    boost::intrusive_ptr<ContainerInfo> description;
    bool open = false;
    boost::intrusive_ptr<Quodle::Widget> closeButton;
    ZoomFade zoom;
    TVector2<float> sceneOffset { 0.0f, 0.0f };
    // Set when the level is told to destroy the container for good.
    bool removalMark = false;
};

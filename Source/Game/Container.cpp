/*
 * Shows a close-up over a location as a widget with its own scene, selection, frame and close
 * button. AddedToManager builds the frame and button and runs the Open action, and
 * RemovedFromManager undoes this. Closing is gradual: RequestClose only plays the zoom backward,
 * and UpdateF takes the widget out of its parent once the zoom is back at zero. Objects given to
 * AddObject share one scene group and one selection, which the press and release handlers feed
 * only after a raised event has allowed the click.
 */
#include "Game/Container.h"

#include "Game/BoardEvents.h"
#include "Game/Game_Board.h"
#include "Game/InfoWindow.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "GameObjects/GameObject.h"
#include "Gui/GuiWidget.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/core/Generator.h"
#include "vorn/render/RenderInterface.h"

#include <algorithm>

namespace {

bool FullScreen()
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    return props && props->GetBool("ContainerFullScreen", false);
}

} // namespace

Container::Container(const boost::intrusive_ptr<ContainerInfo>& info, Level_Board* level)
    : SGxWidget(-1)
    , owner(level)
    , sceneGroup(new Zeth::SGxVecGroup)
    , description(info)
{
    Resize(0, 0, 1024, 768);
    const Quodle::TRect<int>& rect = info->rect;
    zoom.Start(Zeth::Color(0, 0, 0, 0), Zeth::Color(0, 0, 0, kDarkAlpha), kZoomTime, { 0, 0, 1024, 768 });
    zoom.colorFill = FullScreen();
    // The zoom runs from the opening point to the middle of the rect: x 200 with width 300 gives
    // 350.
    zoom.SetZoom({ static_cast<float>(info->openStart.mX), static_cast<float>(info->openStart.mY) },
        { static_cast<float>(rect.mX + rect.mWidth / 2), static_cast<float>(rect.mY + rect.mHeight / 2) });
    scenePosition = new Zeth::SGxPosition(
        Vector3 { static_cast<float>(rect.mX), static_cast<float>(rect.mY), 0.0f }, Zeth::SGxNodePtr(sceneGroup));
    // The exact opposite of the scene position, so adding it to a point gives the distance from
    // the rect's corner: x 250 with the rect at 200 becomes 50. The script hooks receive their
    // coordinates this way.
    sceneOffset = { static_cast<float>(-rect.mX), static_cast<float>(-rect.mY) };
}

Container::~Container()
{
    if (closeButton && HasWidget(closeButton.get()))
        RemoveWidget(closeButton.get());
}

bool Container::AllObjectsDone() const
{
    // An empty list counts as done, so a container without objects passes this test at once in
    // CloseAfterDelay and SetBoundObjectDone.
    return std::all_of(objects.begin(), objects.end(), [](const GameObject* object) { return object->IsFinished(); });
}

bool Container::InRect(int x, int y) const
{
    const Quodle::TRect<int>& rect = description->rect;
    // The rect does not move with the widget, so the widget's position is added before comparing.
    // The right and bottom edges are outside: x 200 with width 300 covers 200 to 499.
    const int px = x + mX;
    const int py = y + mY;
    return px >= rect.mX && px < rect.mX + rect.mWidth && py >= rect.mY && py < rect.mY + rect.mHeight;
}

void Container::AddedToManager(Quodle::WidgetManager* manager)
{
    if (boundObject)
        boundObject->SetContainerOpen(true);
    time = 0.0f;
    SGxWidget::AddedToManager(manager);
    const Quodle::TRect<int>& rect = description->rect;
    // Made anew on each opening, since RemovedFromManager drops it. A box style that cannot be set
    // leaves it null, and Draw then leaves the frame out.
    frame = new InfoWindow;
    if (frame->SetBoxStyle("CONTAINER"))
        frame->FitToContent(rect.mWidth, rect.mHeight, false);
    else
        frame.reset();
    closeButton = CreateCommonButton(this, "cont_close", rect);
    if (closeButton)
        AddWidget(closeButton.get());
    open = true;
    PlaySoundCentred("SOUND_CONTAINER_OPEN");
    if (zoom.GetProgress() == 1.0f)
        zoom.PlayForward(false);
    if (description->Open)
        description->Open->Execute();
}

void Container::RemovedFromManager(Quodle::WidgetManager* manager)
{
    SGxWidget::RemovedFromManager(manager);
    frame.reset();
    if (closeButton) {
        if (HasWidget(closeButton.get()))
            RemoveWidget(closeButton.get());
        closeButton.reset();
    }
    PlaySoundCentred("SOUND_CONTAINER_CLOSE");
    open = false;
    zoom.Reset();
    if (boundObject) {
        boundObject->RunReaction("MouseLeave");
        boundObject->SetContainerOpen(false);
    }
    if (description->Close)
        description->Close->Execute();
}

void Container::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    const float seconds = step * 0.01f;
    // This counter keeps the raw step, while the close delay and the zoom run in seconds: a step
    // of 2 adds 2 here and 0.02 s there.
    time += step;
    selection.UpdateHover();
    if (closePermissionDelay > 0.0f)
        closePermissionDelay = std::max(0.0f, closePermissionDelay - seconds);
    zoom.Advance(seconds);
    // Progress is also zero when an opening has just begun, so the direction must be checked too,
    // or the container would be removed before it was seen.
    if (!zoom.forward && zoom.GetProgress() == 0.0f && mParent) {
        boost::intrusive_ptr<Container> keep(this);
        mParent->RemoveWidget(this);
    }
    MarkDirty();
}

void Container::RequestClose(bool force)
{
    // Force skips only the waiting time, not the zoom: a request made while the zoom is moving is
    // dropped, not kept for later. Without force, a remaining delay of 0.5 s drops it as well.
    if (force)
        closePermissionDelay = 0.0f;
    if (closePermissionDelay <= 0.0f && IsZoomAtRest())
        zoom.PlayBackward();
}

void Container::DrawAll(Quodle::ModalFlags& flags, Quodle::Graphics& g)
{
    const bool zoomed = zoom.Draw(g);
    // The child widgets are drawn under the zoom's transform too. It is popped only when the zoom
    // reports that it drew, which keeps pushes and pops balanced.
    SGxWidget::DrawAll(flags, g);
    if (zoomed)
        g.GetRender().PopTransform();
}

void Container::Draw(Quodle::Graphics& g)
{
    const Quodle::TRect<int>& rect = description->rect;
    const bool paused = owner && owner->location && owner->location->IsPaused();
    // While the location is paused the nodes are drawn with no pending time, so they stand still.
    // The value is put back afterwards, so that drawing during a pause does not lose it.
    const float savedTime = pending;
    if (paused)
        pending = 0.0f;
    {
        Quodle::Graphics clipped(g);
        clipped.ClipRect({ rect.mX - mX, rect.mY - mY, rect.mWidth, rect.mHeight });
        Zeth::DrawNodeTree(*this, &clipped, scenePosition.get());
        selection.DrawOutlines(clipped, true);
    }
    if (paused)
        pending = savedTime;
    // Drawn through the outer context, because the clip above ends at the rect and the frame
    // surrounds it.
    if (frame)
        frame->DrawCentered(g, rect.mX + rect.mWidth / 2 - mX, rect.mY + rect.mHeight / 2 - mY);
}

bool Container::IsPointVisible(int x, int y)
{
    // The selection learns the pointer position even when the answer is no, so it stays current
    // while the zoom is moving.
    selection.Move({ static_cast<float>(x), static_cast<float>(y) });
    if (!IsZoomAtRest())
        return false;
    if (FullScreen())
        return SGxWidget::IsPointVisible(x, y);
    return InRect(x, y);
}

void Container::MouseDown(int x, int y, int button, int clicks)
{
    const GameEvent_MouseClick click
        = Zeth::RaiseEvent(GameEvent_MouseClick { 1, 1, mX + x, mY + y, button, clicks });
    if (!click.allowed)
        return;
    // A press outside the rect only asks to close; neither the selection nor the script hook sees
    // it.
    if (!InRect(x, y)) {
        RequestClose(false);
        return;
    }
    selection.Press({ static_cast<float>(x), static_cast<float>(y) }, button);
    if (owner)
        owner->CallScriptHook("onMouseDown", x + static_cast<int>(sceneOffset.x), y + static_cast<int>(sceneOffset.y),
            button, clicks);
}

void Container::MouseUp(int x, int y, int button, int clicks)
{
    const GameEvent_MouseClick click
        = Zeth::RaiseEvent(GameEvent_MouseClick { 1, 0, mX + x, mY + y, button, clicks });
    if (!click.allowed)
        return;
    // Unlike a press, a release is passed on outside the rect too, so that a drag begun inside can
    // end anywhere. The event after it tells listeners whether the selection used the release.
    const bool used = selection.MouseUp({ static_cast<float>(x), static_cast<float>(y) }, button);
    Zeth::RaiseEvent(GameEvent_OnMouseUp { mX + x, mY + y, button, static_cast<std::uint8_t>(used) });
    if (owner)
        owner->CallScriptHook("onMouseUp", x + static_cast<int>(sceneOffset.x), y + static_cast<int>(sceneOffset.y),
            button, clicks);
}

void Container::MouseDrag(int x, int y, int dx, int dy)
{
    selection.Drag({ static_cast<float>(x), static_cast<float>(y) }, { static_cast<float>(dx), static_cast<float>(dy) });
}

void Container::MouseEnter()
{
    selection.Activate();
    if (description->MouseEnter)
        description->MouseEnter->Execute();
}

void Container::MouseLeave()
{
    selection.Deactivate();
    if (description->MouseLeave)
        description->MouseLeave->Execute();
}

void Container::OnButton(const nstd::string& buttonName)
{
    if (buttonName != "cont_close")
        return;
    if (owner && owner->location && owner->location->gameBoard)
        owner->location->gameBoard->FlushDialogs(false);
    // The third value is the delay: zero here, while CloseAfterDelay passes the configured one.
    Zeth::RaiseEvent(GameEvent_Container { description->name, 0, 0.0f, 0.0f });
}

void Container::CloseAfterDelay()
{
    if (!AllObjectsDone())
        return;
    const vorn::AppProps* props = vorn::AppProps::Instance();
    const float delay = props ? props->GetFloat("Cont_Close_Default_Delay", 1.0f) : 1.0f;
    Zeth::RaiseEvent(GameEvent_Container { description->name, 0, delay, 0.0f });
}

void Container::SetBoundObjectDone()
{
    // The pending flag makes this happen once: it is cleared after the first success, even when no
    // object is bound.
    if (!boundObjectPending || !AllObjectsDone())
        return;
    if (boundObject)
        Zeth::RaiseEvent(GameEvent_setDone { boundObject->GetName(), 0.0f });
    boundObjectPending = false;
}

void Container::FinishObjects()
{
    for (GameObject* object : objects) {
        // Handed straight to each object instead of being raised, so other subscribers do not
        // receive it from here.
        GameEvent_setDone done { object->GetName(), 0.0f };
        object->OnEvent(done);
    }
}

nstd::string Container::GetPressedObjectName() const
{
    // The cast gives null both when nothing is pressed and when the pressed item is not a
    // GameObject; either way the name is empty.
    if (const auto* object = dynamic_cast<const GameObject*>(selection.GetPressed()))
        return object->GetShortName();
    return {};
}

void Container::Bind(Selected_Obj& hand)
{
    selection.AttachHand(&hand);
    name = description->name;
    selection.name = name;
}

void Container::AddObject(GameObject& object)
{
    selection.AddCandidate(&object);
    object.SetParentNode(sceneGroup);
    // The list holds plain pointers and does not keep the object alive, so the object must outlast
    // its use here.
    objects.push_back(&object);
    object.SetCloseUp(this);
}

/*
 * Darkens the screen from pause events: pausing runs the veil's timer forward, resuming runs it
 * backward, and the direction of that same timer decides whether the overlay takes clicks.
 */
#include "Game/PauseAndFade.h"

#include "vorn/core/Generator.h"

PauseAndFade::PauseAndFade()
    : Widget(-1)
{
    intrusive_ptr_add_ref(&veil);
    veil.Start(Zeth::Color(0, 0, 0, 0), Zeth::Color(0, 0, 0, kVeilAlpha), kVeilTime);
    Resize(0, 0, 1024, 768);
    Zeth::Generator<GameEvent_OnPause>::Instance().Subscribe(this, 0);
}

PauseAndFade::~PauseAndFade()
{
    DisconnectAll();
    RemoveAllWidgets(false, false);
}

void PauseAndFade::AddedToManager(Quodle::WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    veil.timer.Reset();
    // The overlay may be added to a manager again with the veil still its child, which must not be
    // added twice.
    if (!HasWidget(&veil))
        AddWidget(&veil);
}

void PauseAndFade::RemovedFromManager(Quodle::WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    veil.timer.Reset();
}

bool PauseAndFade::IsPointVisible(int, int)
{
    return veil.timer.forward;
}

void PauseAndFade::OnEvent(GameEvent_OnPause& event)
{
    // Pause events of other kinds leave both the veil and the paused flag alone.
    if (event.kind != 0)
        return;
    if (event.paused) {
        if (mParent)
            mParent->BringToFront(this);
        veil.timer.PlayForward(true);
        paused = true;
    } else {
        veil.timer.PlayBackward();
        paused = false;
    }
}

void PauseAndFade::ForceUpdate()
{
    Quodle::ModalFlags flags { Quodle::WIDGETFLAGS_UPDATE, Quodle::WIDGETFLAGS_UPDATE, false };
    UpdateFAll(flags, 0.0f);
}

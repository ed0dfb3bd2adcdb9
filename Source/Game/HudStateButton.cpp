/*
 * Subscribes to button events at construction and, for events carrying its own name, plays its
 * entry or goes back to "Init".
 */
#include "Game/HudStateButton.h"

#include "vorn/core/Generator.h"

HudStateButton::HudStateButton(Gui_ButtonParent* owner, const char* state, const char* entry)
    : GuiNodeButton(owner)
    , mState(state)
    , mEntry(entry)
{
    Zeth::Generator<GameEvent_Button>::Connect(this);
}

void HudStateButton::OnEvent(GameEvent_Button& event)
{
    if (!(event.name == mName))
        return;
    PlayByName(event.state == mState ? mEntry : "Init");
}

/*
 * Remembers the light's state and raises a button event only when it changes.
 */
#include "Game/VisualMode/FlashLight.h"

#include "Game/BoardEvents.h"

#include "vorn/core/Generator.h"

void FlashLightMode::SetOn(bool on)
{
    if (on == mOn)
        return;
    mOn = on;
    Zeth::RaiseEvent(GameEvent_Button { "flash_light", on ? "turn_on" : "turn_off" });
}

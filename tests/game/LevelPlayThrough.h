#pragma once

#include "TestLevel.h"

namespace game_testing {

// Every object read into the level joins it, and the level starts; each object is clicked and
// applied to itself, and a second goes by. The fuzz entries drive what they read through it.
inline void PlayThrough(TestLevel& level)
{
    for (const GameObjectPtr& object : level.objects) {
        object->JoinLevel(level, level.changeStates, level.setDones, level.update, level.globalUpdate);
        object->SetLevelActive(true);
    }
    level.Start();
    for (const GameObjectPtr& object : level.objects) {
        object->Click();
        object->TryApply(object->GetName(), true, true);
    }
    for (int i = 0; i < 4; ++i)
        level.Update(0.25f);
}

} // namespace game_testing

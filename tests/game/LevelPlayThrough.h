#pragma once

#include "TestLevel.h"

#include "vorn/_quodle/app/Graphics.h"

namespace game_testing {

// Every object read into the level joins it, and the level starts; each object is clicked and
// applied to itself, and a second goes by; then each is hit-tested and its collision shapes drawn.
// The fuzz entries drive what they read through it.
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
    // The collision shapes as the selection and the developer outlines use them.
    Quodle::Graphics g;
    for (const GameObjectPtr& object : level.objects) {
        const Quodle::TRect<int> rect = object->GetRect();
        for (const TVector2<float>& point : { TVector2<float> { 0.0f, 0.0f },
                 TVector2<float> { static_cast<float>(rect.mX), static_cast<float>(rect.mY) },
                 TVector2<float> { 512.0f, 384.0f } })
            object->HitTest(point);
        object->GetDepth();
        if (const ObjCollisionPtr& collision = object->GetCollision())
            collision->shapes.Draw(g, { 0, 0 }, Zeth::Color(0xFFFFFFFFu), Zeth::Color(0xFF000000u));
    }
}

} // namespace game_testing

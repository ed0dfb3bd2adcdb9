#include "LevelFileFuzzEntry.h"

#include "TestLevel.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/core/Debug.h"

#include <sstream>
#include <string>

namespace game_testing {

namespace {

// Malformed levels report; nothing may wait for a click while fuzzing.
int NoBox(const char*, const char*, unsigned)
{
    return 0;
}

} // namespace

void FuzzLevelFile(const std::uint8_t* data, std::size_t size)
{
    vorn::debug::MessageBoxHook = NoBox;
    TestLevel level("Fuzz");
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    ReadLevelFile(level, input, "locations\\Fuzz\\gameobjects.xml");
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

#include "LevelFileFuzzEntry.h"

#include "TestLevel.h"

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
}

} // namespace game_testing

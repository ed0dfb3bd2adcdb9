// What the level's objects and the location ask of a level: its objects and containers by name,
// the location's texts and levels, and the developer's object panel.

#include "Game/Level_Board.h"

#include "Game/Container.h"
#include "Game/Game_Board.h"
#include "Game/LocationBoard.h"
#include "GameObjects/DevelopObjectControl.h"
#include "GameObjects/GameObject.h"

#include <algorithm>

GameObject* Level_Board::FindObject(const nstd::string& shortName) const
{
    for (const auto& object : objects) {
        if (object->GetShortName() == shortName)
            return object.get();
    }
    return nullptr;
}

Container* Level_Board::FindContainer(const nstd::string& name) const
{
    for (const auto& container : containers) {
        if (container->name == name)
            return container.get();
    }
    return nullptr;
}

nstd::string Level_Board::Translate(const nstd::string& key) const
{
    return location && location->strings ? location->strings->GetByString(key) : key;
}

const StringTable* Level_Board::GetStringTable() const
{
    return location ? location->strings.get() : nullptr;
}

// From the location's description, which lists every level before any is built: an exit to a
// level listed after this one is known while this one's objects are read.
GameObjectLevel::LevelKind Level_Board::FindLocationLevel(const nstd::string& levelName) const
{
    const LocationDesc* description = location ? location->description : nullptr;
    if (!description)
        return LevelKind::kNone;
    const auto& levels = description->levels;
    auto level = std::find_if(
        levels.begin(), levels.end(), [&](const LevelDesc& entry) { return entry.path == levelName; });
    if (level == levels.end())
        return LevelKind::kNone;
    return level->popup ? LevelKind::kPopup : LevelKind::kScene;
}

void Level_Board::ShowObjectControl(GameObject& object, const TVector2<float>& pointer)
{
    Game_Board* board = location ? location->gameBoard : nullptr;
    if (!board)
        return;
    // The selection's point is in the objects' coordinates; the panel stands on the game board.
    const Quodle::TPoint<int> level = GetAbsPos();
    const Quodle::TPoint<int> screen = board->GetAbsPos();
    board->ShowObjectControl(new DevelopObjectControl(object,
        level.mX - screen.mX + static_cast<int>(pointer.x - selection.ownerOffset.x),
        level.mY - screen.mY + static_cast<int>(pointer.y - selection.ownerOffset.y)));
}

bool Level_Board::IsAnyContainerOpen() const
{
    return std::any_of(containers.begin(), containers.end(),
        [this](const boost::intrusive_ptr<Container>& container) { return HasWidget(container.get()); });
}

bool Level_Board::InLevelRect(int x, int y) const
{
    const int px = x + mX;
    const int py = y + mY;
    return px >= events.x && px < events.x + events.width && py >= events.y && py < events.y + events.height;
}

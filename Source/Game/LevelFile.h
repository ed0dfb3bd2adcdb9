#pragma once

// The level description "gameobjects.xml" of a level folder: the level's orb and cursor modes, its
// script, its triggers, links and layers, its rectangle and cursor, and its game objects, which the
// object factory makes by their "type". A level that cannot be opened has no objects; a malformed
// one is reported and keeps what could be read.

#include "GameObjects/GameObject.h"
#include "GameObjects/GameObjectLevel.h"

#include "vorn/core/String.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

#include <istream>
#include <memory>

namespace VFS {
class IOArchive;
}
class LevelEvents;
class ZoomFade;

// What a level file fills. The level board implements it.
class LevelFileTarget : public GameObjectLevel {
public:
    virtual LevelEvents& GetLevelEvents() = 0;
    // The level's objects, in file order.
    virtual vorn::vector<GameObjectPtr>& GetObjectList() = 0;
    virtual bool IsPopupLevel() const = 0;
    // An object the player has done away with for good (the level's saved state) is not made again.
    virtual bool IsRemovedObject(const nstd::string& name) const = 0;
    // "OrbMode" and "CursorMode" elements, read by the level's own modes.
    virtual void ReadOrbMode(VFS::IOArchive& archive) = 0;
    virtual void ReadCursorMode(VFS::IOArchive& archive) = 0;
    // The level script (path without ".nut").
    virtual void LoadScript(const nstd::string& path) = 0;
    // The fade with which a popup level opens from its place in the scene.
    virtual void SetPopupFade(std::unique_ptr<ZoomFade> fade) = 0;

protected:
    ~LevelFileTarget() = default;
};

// The level's description file, "gameobjects.xml" in its folder.
nstd::string LevelFilePath(const GameObjectLevel& level);
// Reads the level folder's "gameobjects.xml" into the level.
void ReadLevelFile(LevelFileTarget& level);
// Reads a level description from a stream; file names it in messages.
void ReadLevelFile(LevelFileTarget& level, std::istream& input, const nstd::string& file);

// A new object of the class of its kind.
GameObjectPtr MakeGameObject(GameObject::Kind kind);

// The object factory: reads the archive's current "GameObject" element into a new object of its
// type and appends it to the level's objects. A type it does not know is reported and skipped.
void CreateGameObject(VFS::IOArchive& archive, LevelFileTarget& level);

// The first showing of a level gives each object the scene node its links name.
void BindSceneLinks(LevelFileTarget& level);

class Level_Board;
// Then the level's animation layers become board animations: the picture of the object of their
// name, a child of the layer they name as parent, or a part of the level's (or a close-up's) scene.
void BindBoardAnimations(Level_Board& level);

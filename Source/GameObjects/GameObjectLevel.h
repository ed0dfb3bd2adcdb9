#pragma once

// What a game object needs of the level it plays in. The level board implements it; objects are
// read, joined and played through it, and tests can stand a small level in.

#include "vorn/core/String.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>

class GameObj_SelectionManager;
class GameObject;
class JigsawPuzzleInfo;
class StringTable;

class GameObjectLevel {
public:
    // Whether a level of the location is a popup.
    enum class LevelKind { kNone, kScene, kPopup };

    virtual const nstd::string& GetLevelName() const = 0;
    // The level's folder, with a trailing separator: glow images and dialogs are found there.
    virtual const nstd::string& GetLevelFolder() const = 0;
    // The level's "disable_apply_blinking".
    virtual bool IsApplyBlinkDisabled() const = 0;
    virtual bool IsAnyContainerOpen() const = 0;
    // The level's objects in load order.
    virtual const vorn::vector<boost::intrusive_ptr<GameObject>>& GetObjects() const = 0;
    // The text of a key in the location's string tables.
    virtual nstd::string Translate(const nstd::string& key) const = 0;
    // The location's level of that name.
    virtual LevelKind FindLocationLevel(const nstd::string& levelName) const = 0;
    // The location's string table; null without one.
    virtual const StringTable* GetStringTable() const = 0;
    // The selection of the level itself (not of its close-ups).
    virtual GameObj_SelectionManager& GetSelectionManager() = 0;
    // The level's jigsaw puzzle settings ("JigsawPuzzleMode"); null without a puzzle.
    virtual JigsawPuzzleInfo* GetJigsawPuzzle() const = 0;
    // Set while a skipped jigsaw puzzle solves itself; saved with the level.
    virtual bool IsAutoCollectInProgress() const = 0;
    virtual void SetAutoCollectInProgress(bool inProgress) = 0;
    // The jigsaw puzzle is complete: the level runs its "JigsawPuzzleDone" events.
    virtual void OnJigsawPuzzleDone() = 0;
    // Developer mode: opens the object's state panel on the game board at the pointer, given in
    // the objects' coordinates of the level.
    virtual void ShowObjectControl(GameObject& object, const TVector2<float>& pointer) = 0;

protected:
    ~GameObjectLevel() = default;
};

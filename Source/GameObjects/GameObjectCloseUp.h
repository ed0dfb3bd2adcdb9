#pragma once

// What a game object needs of the close-up container it lies in. The close-up containers of the
// level implement it.

#include "vorn/core/String.h"
#include "vorn/core/TRect.h"

class GameObject;

class GameObjectCloseUp {
public:
    virtual const nstd::string& GetCloseUpName() const = 0;
    virtual bool IsCloseUpOpen() const = 0;
    // Where the close-up shows on the screen.
    virtual Quodle::TRect<int> GetCloseUpRect() const = 0;
    // The close-up this one opens from; null for one of the level itself.
    virtual GameObjectCloseUp* GetParentCloseUp() const = 0;
    // Taking one of its objects in hand closes it (its "close").
    virtual bool ClosesOnTake() const = 0;
    // One of its objects finished: a close-up closes when all its objects are done.
    virtual void OnObjectDone(GameObject& object) = 0;

protected:
    ~GameObjectCloseUp() = default;
};

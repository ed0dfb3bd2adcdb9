#pragma once

// The hidden objects of a location (game objects of kind kSpyObj), as the hidden-object list
// puts them into play.

#include "vorn/core/String.h"

class GameObject;

// Raised when a hidden object is found (finished); carries the object's name.
struct GameEvent_CISpyObj_isDone {
    nstd::string name;
};

class CISpyObj {
public:
    // The list takes the object: with runReaction its "InSpyList" reaction runs.
    static void RunInSpyList(GameObject& object, bool runReaction);
};

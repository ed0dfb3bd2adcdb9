#pragma once

// The game's scene objects as level scripts see them: the classes "GameObject" and "ScriptObj" in
// the table "Script". Angles are in degrees.

#include "GameObjects/GameObject.h"

namespace Sqwrap {
class VM;
}

// A game object that a level script drives; scripts may switch it by state index or by name.
class ScriptObj : public GameObject {
};

// What scripts read and write of an object beyond its own members. The alpha is that of the
// object's colour node, 255 without one; the frame is that of its picture, 0 without one.
int GetObjectAlpha(const GameObject& object);
void SetObjectAlpha(GameObject& object, int alpha);
int GetObjectFrame(const GameObject& object);
void SetObjectFrame(GameObject& object, int frame);

void RegisterGameObjectScriptClass(Sqwrap::VM& host);

#pragma once

// An object that gathers items: the player applies items to it, and it finishes by itself once
// every item of its accepted list has been applied.

#include "GameObjects/GameObject.h"

class Collect_Obj : public GameObject {
public:
    Collect_Obj();

    void Update(float dt) override;
};

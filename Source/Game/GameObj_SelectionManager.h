#pragma once

// The selection of one level or close-up container. Least stand-in: what game objects ask of the
// manager that hands them a click or a hover.

#include "vorn/core/GCRefable.h"
#include "vorn/core/TVector2.h"

class Selectable;

class GameObj_SelectionManager : public Zeth::GCRefable {
public:
    // The item in the hand; null when none.
    Selectable* GetSelected() const { return mSelected; }
    // The object under the pointer at the last button press.
    Selectable* GetPressed() const { return mPressed; }
    const TVector2<float>& GetCursorPos() const { return mPosition; }

private:
    Selectable* mSelected = nullptr;
    Selectable* mPressed = nullptr;
    TVector2<float> mPosition { -10.0f, -10.0f };
};

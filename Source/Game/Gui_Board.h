#pragma once

// The heads-up display of a location: its buttons over the levels, with the hint and skip buttons
// that fill up over time.

#include "Game/BoardEvents.h"
#include "Game/FillingButton.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/Generator.h"
#include "vorn/core/String.h"

#include <cstdint>

class Gui_Board : public Quodle::Widget {
public:
    explicit Gui_Board(std::int32_t locationIndex)
        : Widget(-1)
        , locationIndex(locationIndex)
    {
    }

    void SaveState(const nstd::string&) { }
    // Refreshes the buttons for the level that became active.
    void UpdateForLevel() { }
    bool IsPointVisible(int, int) override { return false; }

    std::int32_t locationIndex;
    FillingButton hintButton;
    FillingButton skipButton;
};

// Asks the photo button to show that a photo can be taken, or that it no longer can.
inline void SetPhotoButtonNeed(bool need)
{
    Zeth::RaiseEvent(GameEvent_Button { "photo", need ? "need" : "no_need" });
}

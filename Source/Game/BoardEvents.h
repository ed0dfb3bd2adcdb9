#pragma once

// The events through which the boards of a location talk with the location board, the in-game
// interface and the menus: clicks that may be refused, releases with their outcome, pause, the
// tutorial and difficulty switches, the end of a dialog line and the heads-up display's buttons.

#include "vorn/core/String.h"

#include <cstdint>

// Raised before a click in a level is handled; a handler clears `allowed` to refuse it.
struct GameEvent_MouseClick {
    std::uint8_t allowed = 1;
    std::uint8_t pressed = 0; // 1 a press, 0 a release
    std::int32_t x = 0; // screen coordinates
    std::int32_t y = 0;
    std::int32_t button = 0;
    std::int32_t clicks = 0;
};

// Raised after a level or a close-up handled a release.
struct GameEvent_OnMouseUp {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t button = 0;
    std::uint8_t used = 0; // an object took the click
};

struct GameEvent_OnPause {
    std::int32_t kind = 0; // only kind 0 pauses the board
    std::uint8_t paused = 0;
};

struct GameEvent_SwitchTutorial {
    bool on = false;
};

struct GameEvent_ChangeDifficulty {
    bool flag = false; // a difficulty above casual
};

// The id of a dialog line that was passed, or of the answer chosen.
struct GameEvent_OnDlgTxtFinish {
    nstd::string name;
};

// A change of a heads-up-display button: its id and the new state ("need", "turn_on", ...).
struct GameEvent_Button {
    nstd::string name;
    nstd::string state;
};

// A command for an object or level of the location, raised towards the location board: kind 0 a
// level, kind 1 a pop-up level or a jump to the named level.
struct ObjectActionEvent {
    nstd::string name;
    std::uint8_t kind = 0;
    std::uint8_t flag = 1;
    float unused[2] = { 0.0f, 0.0f };
    std::int32_t parameter = 0;
    float values[2] = { 0.0f, 0.0f };
};

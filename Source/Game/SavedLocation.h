#pragma once

// The saved state of a location in the current player's profile, through which the interface's
// parts restore and save themselves; null without a profile manager or outside a game mode.

#include "vorn/core/String.h"

struct LocationState;

LocationState* EditSavedLocation(const nstd::string& location);

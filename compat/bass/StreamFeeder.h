#pragma once

#include "compat/bass/BassState.h"

namespace compat::bass {

// The feeder thread's body, until the state's feederStop is set: keeps every stream decoded ahead of
// its read position by the configured buffer length.
void RunFeeder(BassState& state);

// Decodes, without the library lock, whatever the playing streams lack for the next `frames` output
// frames, so that a feeder that fell behind never leaves a gap in the mix.
void TopUpStreams(BassState& state, int frames);

} // namespace compat::bass

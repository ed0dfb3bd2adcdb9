#pragma once

// The game's per-frame update: the game application raises it once per frame on the main thread,
// with the frame's time step in seconds. Objects, boards, interface parts and sound items subscribe.

namespace gamelib::event {

struct GameUpdate {
    float dt = 0.0f;
};

} // namespace gamelib::event

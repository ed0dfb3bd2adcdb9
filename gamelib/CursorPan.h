#pragma once

// The stereo pan of the mouse position, from -1 (left) to 1 (right), that sounds started by the
// pointer take. The game knows the mouse and the panorama setting, so it installs the source at
// start-up; until then sounds play centred.

namespace gamelib {

using CursorPanSource = float (*)();

void SetCursorPanSource(CursorPanSource source);
float CursorPan();

} // namespace gamelib

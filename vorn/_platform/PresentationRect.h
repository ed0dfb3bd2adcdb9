#pragma once

// The part of a window's client area that shows the game screen in windowed mode: all of it, or
// with aspect correction the largest centred rectangle of the game's aspect.

#include "vorn/core/TRect.h"

namespace Quodle {

TRect<int> FitPresentationRect(
    int clientWidth, int clientHeight, int gameWidth, int gameHeight, bool aspectCorrected);

} // namespace Quodle

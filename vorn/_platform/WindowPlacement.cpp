/*
 * Centres a framed window in a work area by integer arithmetic, pulls it back from the far edges
 * first and the near edges last, and can decide on maximising.
 */
#include "vorn/_platform/WindowPlacement.h"

#include <algorithm>

namespace Quodle {

WindowPlacement PlaceWindow(
    const RECT& work, int outerWidth, int outerHeight, int gameWidth, int gameHeight, bool decideMaximised)
{
    WindowPlacement placement;
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    if (decideMaximised)
        placement.maximise = workWidth < gameWidth || workHeight < gameHeight + 4;

    int x = work.left + (workWidth - outerWidth) / 2;
    // A free height of 400 gives an offset of 150.
    int y = work.top + (workHeight - outerHeight) * 384 / 1024;
    if (x + outerWidth >= work.right - 4)
        x = work.right - 4 - outerWidth;
    if (y + outerHeight >= work.bottom - 4)
        y = work.bottom - 4 - outerHeight;
    // Clamped last, so an oversized window keeps its top-left corner in view.
    placement.x = std::max(x, static_cast<int>(work.left) + 4);
    placement.y = std::max(y, static_cast<int>(work.top) + 4);
    return placement;
}

} // namespace Quodle

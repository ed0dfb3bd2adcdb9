/*
 * Computes the width that fits the full client height and bars the sides or the top and bottom
 * accordingly.
 */
#include "vorn/_platform/PresentationRect.h"

namespace Quodle {

TRect<int> FitPresentationRect(
    int clientWidth, int clientHeight, int gameWidth, int gameHeight, bool aspectCorrected)
{
    TRect<int> rect { 0, 0, clientWidth, clientHeight };
    if (!aspectCorrected || gameWidth <= 0 || gameHeight <= 0)
        return rect;
    // An 800x600 game in a 1920x1080 client gives 1440, leaving 240 pixels on each side.
    const int fittedWidth = gameWidth * clientHeight / gameHeight;
    if (clientWidth > fittedWidth) {
        rect.mX = (clientWidth - fittedWidth) / 2;
        rect.mWidth = fittedWidth;
    } else if (clientWidth < fittedWidth) {
        const int fittedHeight = gameHeight * clientWidth / gameWidth;
        rect.mY = (clientHeight - fittedHeight) / 2;
        rect.mHeight = fittedHeight;
    }
    return rect;
}

} // namespace Quodle

#pragma once

// Whether the developer overlays of the interface (frames, outlines, hit rectangles) are drawn:
// developer mode with the game's debug view 1.
bool DeveloperOverlaysShown();

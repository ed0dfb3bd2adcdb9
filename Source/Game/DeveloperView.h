#pragma once

// Whether the developer overlays of the interface (frames, outlines, hit rectangles) are drawn:
// developer mode with the game's debug view 1.

#include "vorn/core/String.h"
#include "vorn/core/TRect.h"

namespace Quodle {
class Graphics;
}

bool DeveloperOverlaysShown();

// A widget's overlay frame: filled in the colour at the first alpha, outlined at the second and
// outlined again a pixel inside at the third; the context's colour is kept.
void DrawDeveloperFrame(Quodle::Graphics& g, int width, int height, int red, int green, int blue,
    const int (&alphas)[3]);

// A label of an overlay in "FONT_DEVELOP_TEXT_12", centred in the rectangle, in the context's
// colour; nothing without the font.
void DrawDeveloperLabel(Quodle::Graphics& g, const nstd::string& text, const Quodle::TRect<int>& rect);

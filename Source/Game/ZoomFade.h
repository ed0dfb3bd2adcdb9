#pragma once

// A fade that also zooms what is drawn after it: a view grows out of a point while the fade plays
// forward and shrinks back into it while it plays backward.

#include "Game/FadeTimer.h"

#include "vorn/core/TVector2.h"

class ZoomFade : public FadeTimer {
public:
    void SetZoom(const TVector2<float>& point, const TVector2<float>& offset);
    // Fills the rectangle when the colour fill is on; then, while the progress is below 1, pushes a
    // transform on the graphics' render that scales by the progress towards the zoom point and
    // returns true: the caller draws the zoomed content and pops the transform.
    bool Draw(Quodle::Graphics& g) const;

    TVector2<float> zoomPoint { 0.0f, 0.0f };
    TVector2<float> zoomOffset { 0.0f, 0.0f };
    bool colorFill = true;
};

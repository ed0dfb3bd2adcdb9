#pragma once

// A full-screen widget that draws a fade over whatever lies behind it; the mouse passes through.

#include "Game/FadeTimer.h"

#include "vorn/_quodle/widgets/Widget.h"

class WidgetFade : public Quodle::Widget {
public:
    WidgetFade();

    void Start(const Zeth::Color& from, const Zeth::Color& to, float time);
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;
    bool IsPointVisible(int x, int y) override;

    FadeTimer timer;
};

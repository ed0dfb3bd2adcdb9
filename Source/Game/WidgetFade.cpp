/*
 * Drives a FadeTimer from the widget's update and draw calls: each step is scaled by 0.01 for the
 * timer, and every mouse hit is refused.
 */
#include "Game/WidgetFade.h"

WidgetFade::WidgetFade()
    : Widget(-1)
{
    Resize(0, 0, 1024, 768);
    timer.rect = FadeTimer::kScreen;
}

void WidgetFade::Start(const Zeth::Color& from, const Zeth::Color& to, float time)
{
    timer.StartFullScreen(from, to, time);
}

void WidgetFade::UpdateF(float step)
{
    Widget::UpdateF(step);
    timer.Update(step * 0.01f);
}

void WidgetFade::Draw(Quodle::Graphics& g)
{
    Widget::Draw(g);
    timer.Draw(g);
}

bool WidgetFade::IsPointVisible(int, int)
{
    return false;
}

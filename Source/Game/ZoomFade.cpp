/*
 * Pushes a scale by progress p, offset by (point + offset) * (1 - p), which keeps that point
 * still: at 400 with p = 0.25, 300 + 0.25 * 400 = 400.
 */
#include "Game/ZoomFade.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/render/RenderInterface.h"

void ZoomFade::SetZoom(const TVector2<float>& point, const TVector2<float>& offset)
{
    zoomPoint = point;
    zoomOffset = offset;
}

bool ZoomFade::Draw(Quodle::Graphics& g) const
{
    if (colorFill)
        FadeTimer::Draw(g);
    const float p = GetProgress();
    if (p >= 1.0f)
        return false;
    const float q = 1.0f - p;
    g.Apply();
    g.GetRender().PushTransform(Transform2D::Scale(
        Vector3 { (zoomPoint.x + zoomOffset.x) * q, (zoomPoint.y + zoomOffset.y) * q, 0.0f }, p, p));
    return true;
}

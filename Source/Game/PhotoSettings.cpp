#include "Game/PhotoSettings.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/render/Transform2D.h"

#include <cmath>

void PhotoSettings::DrawPhoto(
    Quodle::Graphics& g, Quodle::Image& image, int mode, float t, const TVector2<float>& offset) const
{
    if (image.mWidth < 1 || image.mHeight < 1)
        return;
    const TVector2<float> start { startPosition.x + offset.x, startPosition.y + offset.y };
    const TVector2<float> base = mode == 2
        ? TVector2<float> { 1.0f, 1.0f }
        : TVector2<float> { startScale.x * imageSize.x / static_cast<float>(image.mWidth),
              startScale.y * imageSize.y / static_cast<float>(image.mHeight) };
    const float radians = (destinationAngle * t + angle) * 0.017453292f;
    const float sx = base.x - (base.x - destinationScale.x) * t;
    const float sy = base.y - (base.y - destinationScale.y) * t;
    const float alpha = startAlpha + (destinationAlpha - startAlpha) * t;
    const Vector3 position { start.x - (start.x - albumDestination.x) * t, start.y - (start.y - albumDestination.y) * t,
        0.0f };
    Transform2D placement = Transform2D::Rotation(position, std::cos(radians), std::sin(radians));
    placement.ScaleLinear(sx, sy);
    placement.mKind |= Transform2D::kScale;
    const Zeth::Color saved = g.GetColor();
    g.SetColor({ 255, 255, 255, static_cast<int>(alpha) });
    g.DrawImageTransformed(&image, placement, true);
    g.SetColor(saved);
}

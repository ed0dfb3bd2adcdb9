#include "Game/Photo.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/render/Transform2D.h"

#include <cmath>

void Photo::DrawPhoto(const PhotoSettings& settings, Quodle::Graphics& g, Quodle::Image* image, int mode,
    float progress, const TVector2<float>& offset)
{
    if (!image || image->mWidth < 1 || image->mHeight < 1)
        return;
    const float t = progress;
    const TVector2<float> start { settings.position.x + offset.x, settings.position.y + offset.y };
    const TVector2<float> base = mode == 2
        ? TVector2<float> { 1.0f, 1.0f }
        : TVector2<float> { settings.scale.x * settings.imageSize.x / static_cast<float>(image->mWidth),
              settings.scale.y * settings.imageSize.y / static_cast<float>(image->mHeight) };
    const float radians = (settings.destinationAngle * t + static_cast<float>(settings.angle)) * 0.017453292f;
    const float alpha = settings.alpha + (settings.destinationAlpha - settings.alpha) * t;
    const TVector2<float>& end = settings.albumDestination;
    Transform2D placement = Transform2D::Rotation(
        { start.x - (start.x - end.x) * t, start.y - (start.y - end.y) * t, 0.0f }, std::cos(radians), std::sin(radians));
    placement.ScaleLinear(base.x - (base.x - settings.destinationScale.x) * t,
        base.y - (base.y - settings.destinationScale.y) * t);
    placement.mKind |= Transform2D::kScale;
    const Zeth::Color saved = g.GetColor();
    g.SetColor({ 255, 255, 255, static_cast<int>(alpha) });
    g.DrawImageTransformed(image, placement, true);
    g.SetColor(saved);
}

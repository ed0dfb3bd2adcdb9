/*
 * Maps emitter-relative points onto the pixels of a mask, to prefer opaque birth places and to
 * read colours. Resize must run whenever the size changes, because Pixel relies on the scales it
 * stores.
 */
#include "vorn/_zeth/psys/mask_random.h"

#include "vorn/_zeth/psys/rectangle_random.h"
#include "vorn/misc/MathUtil.h"

#include <cmath>

namespace Zeth {

namespace {

// Pixels per unit of emitter size; 0 where either is missing, so a mask without size or image
// maps every point to the centre pixel instead of dividing by zero.
float Scale(std::int32_t pixels, float size)
{
    if (pixels <= 0 || size == 0.0f)
        return 0.0f;
    // One pixel less than the count, so that both edges hit real pixels: 101 pixels over 50 units
    // give 2, and x from -25 to 25 reaches pixels 0 to 100.
    return static_cast<float>(pixels - 1) / size;
}

} // namespace

mask_random::mask_random(const emitter_shape::Sizes& sizes)
    : image(sizes.mask)
{
    Resize(sizes.width, sizes.height);
}

void mask_random::Resize(float width, float height)
{
    sx = image ? Scale(image->mWidth, width) : 0.0f;
    sy = image ? Scale(image->mHeight, height) : 0.0f;
}

std::uint32_t mask_random::Pixel(const emitter_shape::Point& point) const
{
    std::int32_t width = image->mWidth;
    std::int32_t height = image->mHeight;
    // Points count from the centre of the emitter, pixels from the corner, hence the half-width.
    // The clamp keeps rounding and points beyond the edge inside the image.
    int x = vorn::Clamp(0, width / 2 + static_cast<int>(std::lround(sx * point.x)), width - 1);
    int y = vorn::Clamp(0, height / 2 + static_cast<int>(std::lround(sy * point.y)), height - 1);
    auto* bits = static_cast<const std::uint8_t*>(image->GetBits(true));
    // The row offset is in bytes, the index within the row in pixels.
    return reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::size_t>(y) * image->Pitch())[x];
}

Color mask_random::ColorAt(const emitter_shape::Point& point) const
{
    if (!image || image->mWidth <= 0 || image->mHeight <= 0)
        return Color(0xFFFFFFFFu);
    return Color(Pixel(point));
}

emitter_shape::Point mask_random::RandomPoint(const emitter_geometry& g) const
{
    bool hasPixels = image && image->mWidth > 0 && image->mHeight > 0;
    if (!hasPixels)
        return rectangle_random::Draw(g);
    emitter_shape::Point best;
    int bestAlpha = -1;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // At least four candidates are drawn even if the first is opaque. As bestAlpha starts at
        // -1, a fully transparent mask still yields a point.
        if (attempt >= 4 && bestAlpha >= 127)
            break;
        emitter_shape::Point candidate = rectangle_random::Draw(g);
        auto alpha = static_cast<int>(Pixel(candidate) >> 24);
        if (alpha > bestAlpha) {
            best = candidate;
            bestAlpha = alpha;
        }
    }
    return best;
}

} // namespace Zeth

#include "vorn/_zeth/sg/SGxSpriteSimpleFramer.h"

#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/misc/Random.h"

namespace Zeth {

void SGxSpriteSimpleFramer::Update(SGxSprite& sprite, float step)
{
    if (fps == 0.0f)
        return;
    // Pauses are times and positions are frames: a pause costs its length times the rate.
    float advance = 0.0f;
    // A pause that ends goes on from the stop point it held at, which is not reached again.
    bool resumed = false;
    if (pause > 0.0f) {
        pause -= step;
        if (pause <= 0.0f) {
            advance = -pause * fps;
            pause = 0.0f;
            resumed = true;
        }
    } else {
        advance = step * fps;
    }
    for (const StopPoint& stop : stops) {
        auto frame = static_cast<float>(stop.frame);
        if (frame < position || (resumed && frame == position))
            continue;
        if (frame >= position + advance)
            break;
        advance -= frame - position;
        position = frame;
        advance -= vorn::RandomFloat(stop.minPause, stop.maxPause) * fps;
        if (advance < 0.0f) {
            pause = -advance / fps;
            advance = 0.0f;
        }
    }
    position += advance;
    if (!sprite.image)
        return;
    int n = sprite.GetCelCount();
    auto count = static_cast<float>(n);
    float shown = MapTime(position, 0.0f, count, wrap, wrap).value;
    if (position >= 2 * count)
        position = shown;
    auto cel = static_cast<int>(shown);
    if (cel == n)
        --cel;
    sprite.frame = { static_cast<std::uint8_t>(cel), 0, 0 };
}

} // namespace Zeth

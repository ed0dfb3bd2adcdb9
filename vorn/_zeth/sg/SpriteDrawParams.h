#pragma once

// The drawing state inherited down a scene tree, copied into every draw item.

#include "vorn/core/TRect.h"
#include "vorn/misc/Color.h"
#include "vorn/render/Transform2D.h"

namespace Quodle {
class Font;
} // namespace Quodle

namespace Zeth {

struct SpriteDrawParams {
    // Width and height -1: no clip. A clip applies only when its width is above 0.
    Quodle::TRect<int> clip { 0, 0, -1, -1 };
    // Kind bit 0 once a screen scale applied, bit 1 once a screen rotation did; the translation's
    // z is the depth of everything below.
    Transform2D transform;
    Quodle::Font* font = nullptr;
    Color colour { 255, 255, 255, 255 };
};

} // namespace Zeth

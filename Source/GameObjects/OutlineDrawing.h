#pragma once

// Developer outlines: small node trees made for one draw and drawn at once.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/misc/Color.h"

#include <cstdint>

namespace Quodle {
class Graphics;
}

// Top-left alignment of a rectangle node: its rectangle starts at its corner.
constexpr int kOutlineTopLeft = 1 | (1 << 2);

// 0xAARRGGBB, as the shape nodes take their colours.
std::uint32_t PackedColor(const Zeth::Color& color);

void DrawOutlineNode(Quodle::Graphics& g, const Zeth::SGxNodePtr& node);

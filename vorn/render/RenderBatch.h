#pragma once

// A run of primitives with equal draw parameters that the device draws with one call.

#include "vorn/render/RenderInterface.h"

namespace vorn {

struct RenderBatch {
    // Marks a batch that nothing may be appended to (a fan, a grid).
    static constexpr std::uint32_t kClosed = 0x20;

    Render::Params params { nullptr };
    std::uint32_t kind = 0;
    int firstVertex = 0;
    int firstIndex = 0;
    int vertexCount = 0;
    int indexCount = 0;
    int primitiveCount = 0;

    std::uint32_t Kind() const { return kind & Render::kKindMask; }
};

} // namespace vorn

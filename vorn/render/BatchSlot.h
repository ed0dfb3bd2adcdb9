#pragma once

// The open window into the device's vertex and index buffers that one piece of a primitive is
// written through.

#include "vorn/render/DeviceVertex.h"

#include <cstdint>

namespace vorn {

struct RenderBatch;

struct BatchSlot {
    RenderBatch* batch = nullptr;
    int indicesInBatch = 0;
    int mIxMax = 0; // index room left in the buffer
    int indicesAdded = 0;
    int primitivesAdded = 0;
    int firstFreeVertex = 0;
    int verticesInBatch = 0;
    int vertexRoom = 0;
    int verticesAdded = 0;
    bool mBxNew = false; // the slot opened a new batch
    DeviceVertex* vertices = nullptr; // write positions
    std::uint16_t* indices = nullptr;
};

} // namespace vorn

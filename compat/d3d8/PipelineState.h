#pragma once

// The device state that decides how a pixel is coloured and blended: the render states the device
// honours and the three texture stages. The device keeps one; each draw turns it into a pixel
// pipeline.

#include "compat/d3d8/D3D8Types.h"

#include <array>

namespace compat::d3d8 {

class IDirect3DSurface8;

constexpr int kStageCount = 3;

struct StageState {
    DWORD colorOp = D3DTOP_DISABLE;
    std::array<DWORD, 3> colorArg { D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_CURRENT }; // argument 0, 1, 2
    DWORD alphaOp = D3DTOP_DISABLE;
    std::array<DWORD, 3> alphaArg { D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_CURRENT };
    DWORD texCoordIndex = 0;
    DWORD addressU = D3DTADDRESS_CLAMP;
    DWORD addressV = D3DTADDRESS_CLAMP;
    DWORD magFilter = D3DTEXF_POINT;
    DWORD minFilter = D3DTEXF_POINT;
    DWORD mipFilter = D3DTEXF_NONE;
    // The level surface of the stage's texture; null reads as opaque white.
    const IDirect3DSurface8* texture = nullptr;
};

struct PipelineState {
    bool alphaBlend = false;
    DWORD srcBlend = D3DBLEND_ONE;
    DWORD destBlend = D3DBLEND_ZERO;
    // Alpha writes start off: the renderer never reads destination alpha back from the screen.
    DWORD colorWrite = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE;
    D3DCOLOR textureFactor = 0xffffffff;
    std::array<StageState, kStageCount> stages;

    PipelineState();
};

} // namespace compat::d3d8

#pragma once

// A device drawing into a small back buffer with the vertex format, buffers and states the
// renderer uses, and helpers to draw quads the way its batcher does (corners top-left,
// bottom-left, bottom-right, top-right, as a strip with the indices 0, 1, 3, 2, moved by -0.5).

#include "GoldenImage.h"

#include "compat/d3d8/D3D8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace d3d8_test {

struct TLVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u0, v0, u1, v1;
};
static_assert(sizeof(TLVertex) == 36);

constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

struct QuadColours {
    std::uint32_t topLeft, bottomLeft, bottomRight, topRight;
};

inline QuadColours Flat(std::uint32_t c)
{
    return { c, c, c, c };
}

// Sets one stage's colour and alpha operations with their two arguments.
void Stage(
    IDirect3DDevice8* d, DWORD stage, DWORD colourOp, DWORD c1, DWORD c2, DWORD alphaOp, DWORD a1, DWORD a2);

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the device with one of another back-buffer size; with a window, one presenting
    // into it.
    void CreateDevice(int width, int height, HWND window = nullptr);
    void ReleaseDevice();

    // A 32 by 32 A8R8G8B8 render target, read back with ReadSurface.
    IDirect3DSurface8* MakeTarget();
    // A size by size A8R8G8B8 render-target texture; level gets its surface. The caller releases both.
    IDirect3DTexture8* MakeCanvas(int size, IDirect3DSurface8*& level);
    IDirect3DTexture8* MakeTexture(
        int width, int height, const std::function<std::uint32_t(int, int)>& texel);

    void Draw(D3DPRIMITIVETYPE type, const std::vector<TLVertex>& vertices);
    void DrawIndexed(D3DPRIMITIVETYPE type, const std::vector<TLVertex>& vertices,
        const std::vector<std::uint16_t>& indices);
    // Quad vertices for the rectangle (x0, y0)-(x1, y1) in game pixels, texture coordinates
    // spanning (u0, v0)-(u1, v1) in both sets.
    static std::vector<TLVertex> QuadVertices(float x0, float y0, float x1, float y1,
        const QuadColours& colours, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    void DrawQuads(const std::vector<TLVertex>& quads);
    void DrawQuad(float x0, float y0, float x1, float y1, const QuadColours& colours, float u0 = 0,
        float v0 = 0, float u1 = 1, float v1 = 1);

    // A colourful background with a Gouraud gradient.
    void DrawBackground();
    // Alpha blending as the renderer's draw mode 0, texture times diffuse colour, linear filtering.
    void UseSpriteStates();

    // Ends the scene, presents, returns the presented frame and opens the next scene.
    Picture PresentFrame();
    static Picture ReadSurface(IDirect3DSurface8* surface);

    int mWidth = 32;
    int mHeight = 32;
    IDirect3D8* mD3D = nullptr;
    IDirect3DDevice8* mDevice = nullptr;
    IDirect3DVertexBuffer8* mVertexBuffer = nullptr;
    IDirect3DIndexBuffer8* mIndexBuffer = nullptr;
    std::vector<IDirect3DTexture8*> mTextures;
};

} // namespace d3d8_test

#pragma once

// The Direct3D 8 interface as the renderer names it: interfaces, records and numbers at global
// scope, as the platform declares them.
//
// The device draws what the renderer asks of it and refuses the rest with D3DERR_INVALIDCALL (or
// D3DERR_NOTAVAILABLE) instead of drawing something else. Where it knowingly parts from the
// platform:
// - textures are A8R8G8B8 with one level; back buffers are X8R8G8B8 or A8R8G8B8; no depth buffers;
// - texture coordinates are always clamped (clamp is also the starting address mode);
// - alpha writes start off (D3DRS_COLORWRITEENABLE is red, green and blue);
// - the viewport clips pre-transformed vertices and limits Clear; it does not move them;
// - indices must name vertices inside the range a draw call gives, or the call is refused;
// - Present also keeps the picture in memory (compat::d3d8::ReadPresentedFrame), and waits for the
//   next 1/60 s step when the device asked for vertical sync (compat::d3d8::Adapter()).

#include "compat/d3d8/D3D8Types.h"
#include "compat/d3d8/IDirect3D8.h"
#include "compat/d3d8/IDirect3DDevice8.h"
#include "compat/d3d8/IDirect3DIndexBuffer8.h"
#include "compat/d3d8/IDirect3DSurface8.h"
#include "compat/d3d8/IDirect3DTexture8.h"
#include "compat/d3d8/IDirect3DVertexBuffer8.h"

using IDirect3D8 = compat::d3d8::IDirect3D8;
using IDirect3DDevice8 = compat::d3d8::IDirect3DDevice8;
using IDirect3DSurface8 = compat::d3d8::IDirect3DSurface8;
using IDirect3DTexture8 = compat::d3d8::IDirect3DTexture8;
using IDirect3DVertexBuffer8 = compat::d3d8::IDirect3DVertexBuffer8;
using IDirect3DIndexBuffer8 = compat::d3d8::IDirect3DIndexBuffer8;

using LPDIRECT3D8 = IDirect3D8*;
using LPDIRECT3DDEVICE8 = IDirect3DDevice8*;
using LPDIRECT3DSURFACE8 = IDirect3DSurface8*;
using LPDIRECT3DTEXTURE8 = IDirect3DTexture8*;
using LPDIRECT3DVERTEXBUFFER8 = IDirect3DVertexBuffer8*;
using LPDIRECT3DINDEXBUFFER8 = IDirect3DIndexBuffer8*;

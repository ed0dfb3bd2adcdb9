#pragma once

// The Direct3D 8 interface as the renderer names it: interfaces, records and numbers at global
// scope, as the platform declares them.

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

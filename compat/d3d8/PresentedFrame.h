#pragma once

// The last frame a device presented, kept in memory: headless runs and tests read the picture
// from here instead of from a window. Pixels are 0xAARRGGBB with alpha 255.

#include "compat/d3d8/D3D8Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace compat::d3d8 {

class IDirect3DSurface8;

struct PresentedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    unsigned serial = 0; // counts presents, 0 before the first
};

// A copy of the last presented frame (empty before the first present).
PresentedFrame ReadPresentedFrame();
void ForgetPresentedFrame();

// The device's side. A present costs no copy: the kept frame stays the surface's own memory
// until the surface is written again (IDirect3DSurface8::BeforeWrite) or the frame is read.
class PresentedSurface {
public:
    // The area source of the surface becomes the kept frame.
    static void Present(IDirect3DSurface8& surface, const RECT& source);
    // How a surface that still is the kept frame lets go of it before it is written or destroyed:
    // Copy, the frame gets a copy of the area; Overwrite, every pixel is about to be overwritten, so
    // the frame takes the surface's memory as it is and the surface gets the frame's old memory;
    // Draw, the same exchange, with the surface's rows stale until the draw reaches them
    // (RestoreRow). An area that is not the whole surface is always copied.
    enum class Handover { Copy, Overwrite, Draw };
    static void Release(IDirect3DSurface8& surface, Handover how);
    // Row y of a surface with stale rows is about to be drawn: its pixels come back from the kept
    // frame.
    static void RestoreRow(IDirect3DSurface8& surface, int y);
    // Every stale row comes back from the kept frame (or, with forget, is given up).
    static void RestoreRows(IDirect3DSurface8& surface, bool forget);
    // Rows y0..y1 - 1 of a surface are about to be overwritten whole: none of them waits any more.
    static void ForgetRows(IDirect3DSurface8& surface, int y0, int y1);

private:
    friend PresentedFrame ReadPresentedFrame();
    friend void ForgetPresentedFrame();

    struct Kept;
    static Kept& Stored();
    // The frame gets its own copy of the surface's area; the surface is no longer the frame.
    static void CopyOut(Kept& kept);
    // Before the kept frame's memory changes: the surface whose stale rows it still holds gets them.
    static void SettleDependent(Kept& kept);
    // Copies row y back when it is still stale.
    static void RestoreRowLocked(Kept& kept, IDirect3DSurface8& surface, int y);
};

} // namespace compat::d3d8

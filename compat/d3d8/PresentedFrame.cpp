#include "compat/d3d8/PresentedFrame.h"

#include "compat/d3d8/IDirect3DSurface8.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace compat::d3d8 {

namespace {

std::mutex gLock;

} // namespace

struct PresentedSurface::Kept {
    PixelBlock block; // the frame's own memory, rows of width pixels
    int width = 0;
    int height = 0;
    unsigned serial = 0;
    // While set, the frame is this surface's area source, not the block.
    IDirect3DSurface8* surface = nullptr;
    RECT source {};
    // A surface whose stale rows are still only in the block.
    IDirect3DSurface8* dependent = nullptr;
};

PresentedSurface::Kept& PresentedSurface::Stored()
{
    static Kept kept;
    return kept;
}

void PresentedSurface::RestoreRowLocked(Kept& kept, IDirect3DSurface8& surface, int y)
{
    if (surface.FillClearedRow(y)
        || !surface.mStaleRows[static_cast<std::size_t>(y)].exchange(0, std::memory_order_acq_rel))
        return;
    const std::size_t width = static_cast<std::size_t>(surface.Width());
    std::memcpy(surface.Row(y), kept.block.pixels.data() + static_cast<std::size_t>(y) * width,
        width * sizeof(std::uint32_t));
    surface.mStaleCount.fetch_sub(1, std::memory_order_acq_rel);
}

void PresentedSurface::SettleDependent(Kept& kept)
{
    IDirect3DSurface8* surface = kept.dependent;
    if (!surface)
        return;
    for (int y = 0; y < surface->Height() && surface->HasStaleRows(); ++y)
        RestoreRowLocked(kept, *surface, y);
    kept.dependent = nullptr;
}

void PresentedSurface::RestoreRow(IDirect3DSurface8& surface, int y)
{
    std::lock_guard lock(gLock);
    RestoreRowLocked(Stored(), surface, y);
}

void PresentedSurface::RestoreRows(IDirect3DSurface8& surface, bool forget)
{
    std::lock_guard lock(gLock);
    Kept& kept = Stored();
    if (forget) {
        for (int y = 0; y < surface.Height(); ++y)
            surface.mStaleRows[static_cast<std::size_t>(y)].store(0, std::memory_order_relaxed);
        surface.mStaleCount.store(0, std::memory_order_release);
        if (kept.dependent == &surface)
            kept.dependent = nullptr;
        return;
    }
    if (kept.dependent == &surface) {
        SettleDependent(kept);
        return;
    }
    // Rows of a surface that depends on no kept frame only wait for a clear.
    for (int y = 0; y < surface.Height() && surface.HasStaleRows(); ++y)
        surface.FillClearedRow(y);
}

void PresentedSurface::ForgetRows(IDirect3DSurface8& surface, int y0, int y1)
{
    // Other threads take rows off only under the lock: holding it, plain stores do, where
    // each row would otherwise cost a locked exchange (a full-screen picture drawn over the last
    // frame forgets every row).
    std::lock_guard lock(gLock);
    int forgotten = 0;
    for (int y = y0; y < y1; ++y) {
        std::atomic<std::uint8_t>& stale = surface.mStaleRows[static_cast<std::size_t>(y)];
        if (stale.load(std::memory_order_relaxed)) {
            stale.store(0, std::memory_order_relaxed);
            ++forgotten;
        }
    }
    if (forgotten != 0)
        surface.mStaleCount.fetch_sub(forgotten, std::memory_order_acq_rel);
}

void PresentedSurface::CopyOut(Kept& kept)
{
    SettleDependent(kept);
    IDirect3DSurface8& surface = *kept.surface;
    const std::size_t width = static_cast<std::size_t>(kept.width);
    kept.block.pixels.resize(width * static_cast<std::size_t>(kept.height));
    for (int y = 0; y < kept.height; ++y)
        std::memcpy(kept.block.pixels.data() + static_cast<std::size_t>(y) * width,
            surface.Row(kept.source.top + y) + kept.source.left, width * sizeof(std::uint32_t));
    kept.block.uniform = surface.mBlock.uniform;
    kept.block.value = surface.mBlock.value;
    kept.surface = nullptr;
    // After the copy: a writer that sees the flag clear may write at once.
    surface.mPresented.store(false, std::memory_order_release);
}

void PresentedSurface::Present(IDirect3DSurface8& surface, const RECT& source)
{
    std::lock_guard lock(gLock);
    Kept& kept = Stored();
    // Rows the last frame did not redraw still hold the frame before it: the picture needs them,
    // and a frame kept from another surface next would take the block they live in.
    SettleDependent(kept);
    if (kept.surface && kept.surface != &surface)
        CopyOut(kept);
    kept.surface = &surface;
    kept.source = source;
    kept.width = static_cast<int>(source.right - source.left);
    kept.height = static_cast<int>(source.bottom - source.top);
    ++kept.serial;
    surface.mPresented.store(true, std::memory_order_release);
}

void PresentedSurface::Release(IDirect3DSurface8& surface, Handover how)
{
    std::lock_guard lock(gLock);
    Kept& kept = Stored();
    if (kept.surface != &surface) {
        // A reader copied the frame out in the meantime.
        surface.mPresented.store(false, std::memory_order_release);
        return;
    }
    const bool whole = kept.source.left == 0 && kept.source.top == 0 && kept.width == surface.Width()
        && kept.height == surface.Height();
    if (how == Handover::Copy || !whole) {
        CopyOut(kept);
        return;
    }
    SettleDependent(kept);
    std::swap(kept.block, surface.mBlock);
    const std::size_t height = static_cast<std::size_t>(surface.Height());
    const std::size_t size = static_cast<std::size_t>(surface.Width()) * height;
    if (surface.mBlock.pixels.size() != size) {
        surface.mBlock.pixels.assign(size, 0);
        surface.mBlock.uniform = true;
        surface.mBlock.value = 0;
    }
    surface.mPixels = surface.mBlock.pixels.data();
    if (how == Handover::Draw) {
        if (!surface.mStaleRows)
            surface.mStaleRows = std::make_unique<std::atomic<std::uint8_t>[]>(height);
        for (std::size_t y = 0; y < height; ++y)
            surface.mStaleRows[y].store(1, std::memory_order_relaxed);
        surface.mStaleCount.store(surface.Height(), std::memory_order_release);
        kept.dependent = &surface;
    }
    kept.surface = nullptr;
    surface.mPresented.store(false, std::memory_order_release);
}

PresentedFrame ReadPresentedFrame()
{
    std::lock_guard lock(gLock);
    PresentedSurface::Kept& kept = PresentedSurface::Stored();
    if (kept.surface)
        PresentedSurface::CopyOut(kept);
    PresentedFrame frame;
    frame.width = kept.width;
    frame.height = kept.height;
    frame.serial = kept.serial;
    frame.pixels.resize(static_cast<std::size_t>(kept.width) * kept.height);
    // The back buffer's alpha byte means nothing once presented.
    const std::uint32_t* __restrict in = kept.block.pixels.data();
    std::uint32_t* __restrict out = frame.pixels.data();
    for (std::size_t i = 0; i < frame.pixels.size(); ++i)
        out[i] = in[i] | 0xff000000u;
    return frame;
}

void ForgetPresentedFrame()
{
    std::lock_guard lock(gLock);
    PresentedSurface::Kept& kept = PresentedSurface::Stored();
    if (kept.surface)
        PresentedSurface::CopyOut(kept); // only to let go of the surface
    PresentedSurface::SettleDependent(kept);
    kept = PresentedSurface::Kept();
}

} // namespace compat::d3d8

#include "compat/d3d8/IDirect3DSurface8.h"

#include "compat/d3d8/PresentedFrame.h"
#include "compat/d3d8/RowCopies.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace compat::d3d8 {

namespace {

constexpr std::size_t kHugePage = std::size_t { 2 } << 20;
// Pixels start on a cache line: a row copied a line at a time then reads whole lines, where
// memory from the general allocator starts 16 bytes into one and every other load of a copy
// straddled two lines.
constexpr std::align_val_t kRowAlignment { 64 };

bool OpaquePixel(std::uint32_t pixel)
{
    return pixel >= 0xff000000u;
}

// The first column from `from` on whose pixel is not (opaque) or is (!opaque) opaque, or width.
// Whole blocks are tested first without a branch per pixel: a texture's rows are long runs of one
// kind, and a frame drawn into a texture is asked again after each draw that writes alpha.
int SkipPixels(const std::uint32_t* row, int from, int width, bool opaque)
{
    constexpr int kBlock = 16;
    int x = from;
    for (; x + kBlock <= width; x += kBlock) {
        int same = 0;
        for (int i = 0; i < kBlock; ++i)
            same += OpaquePixel(row[x + i]) == opaque;
        if (same != kBlock)
            break;
    }
    while (x < width && OpaquePixel(row[x]) == opaque)
        ++x;
    return x;
}

} // namespace

void* AllocatePixelMemory(std::size_t bytes)
{
    if (bytes < kHugePage)
        return ::operator new(bytes, kRowAlignment);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory)
        throw std::bad_alloc();
    // Only advice: where the system says no, the block is ordinary memory.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

void FreePixelMemory(void* memory, std::size_t bytes) noexcept
{
    if (bytes < kHugePage)
        ::operator delete(memory, kRowAlignment);
    else
        std::free(memory);
}

IDirect3DSurface8::IDirect3DSurface8(const Shape& shape, ComObject* container)
    : ComObject(container)
    , mShape(shape)
{
    // Every row is still to be cleared to 0: what the memory held is never read.
    mBlock.pixels.resize(static_cast<std::size_t>(shape.width) * shape.height);
    mPixels = mBlock.pixels.data();
    ClearLater(0);
}

IDirect3DSurface8::~IDirect3DSurface8()
{
    // The kept frame outlives the device that presented it.
    if (mPresented.load(std::memory_order_acquire))
        HandOverPresented(false);
    else if (mStaleRows)
        PresentedSurface::RestoreRows(*this, true);
}

void IDirect3DSurface8::BorrowPixels(std::uint32_t* pixels)
{
    std::uint32_t* to = pixels ? pixels : mBlock.pixels.data();
    if (to == mPixels)
        return;
    BeforeRead();
    std::copy(mPixels, mPixels + mBlock.pixels.size(), to);
    mPixels = to;
}

void IDirect3DSurface8::HandOverPresented(bool overwritesAll)
{
    PresentedSurface::Release(
        *this, overwritesAll ? PresentedSurface::Handover::Overwrite : PresentedSurface::Handover::Copy);
}

void IDirect3DSurface8::BeforeDraw(bool writesAlpha)
{
    if (mPresented.load(std::memory_order_acquire))
        PresentedSurface::Release(*this, PresentedSurface::Handover::Draw);
    mBlock.uniform = false;
    if (writesAlpha)
        mOpacityKnown = false;
}

void IDirect3DSurface8::ForgetOrRestoreStaleRows(bool overwritesAll)
{
    PresentedSurface::RestoreRows(*this, overwritesAll);
}

void IDirect3DSurface8::ReachStaleRow(int y, int x0, int x1, bool replaces)
{
    if (mStaleRows[static_cast<std::size_t>(y)].load(std::memory_order_relaxed) == kCleared) {
        if (CoverClearedRow(y, x0, x1, replaces))
            ForgetStaleRow(y);
        return;
    }
    // A row about to be replaced whole needs nothing from the kept frame, so no lock either.
    if (replaces && x0 == 0 && x1 == Width())
        ForgetStaleRow(y);
    else
        PresentedSurface::RestoreRow(*this, y);
}

bool IDirect3DSurface8::CoverClearedRow(int y, int x0, int x1, bool replaces)
{
    WrittenSpan& written = mWritten[static_cast<std::size_t>(y)];
    const bool none = written.x0 == written.x1;
    mSpansWritten = true;
    // The usual case, a picture's next tile: a span that replaces pixels next to or over the part
    // written before, so that nothing of the row needs the clear's colour.
    if (replaces && (none || (x0 <= written.x1 && x1 >= written.x0)))
        written = none ? WrittenSpan { x0, x1 } : WrittenSpan { std::min(x0, written.x0), std::max(x1, written.x1) };
    else
        ClearAround(y, x0, x1, replaces);
    return written.x0 == 0 && written.x1 == Width();
}

void IDirect3DSurface8::ClearAround(int y, int x0, int x1, bool replaces)
{
    WrittenSpan& written = mWritten[static_cast<std::size_t>(y)];
    if (written.x0 == written.x1)
        written = { x0, x0 };
    std::uint32_t* row = Row(y);
    const auto clear = [&](int from, int to) {
        if (from < to)
            std::fill(row + from, row + to, mClearValue);
    };
    // The span and what was written before become one part: the pixels of it that neither holds
    // (the span's own too, where the draw reads them) get the clear's colour first.
    if (x0 < written.x0)
        clear(replaces ? x1 : x0, written.x0);
    if (x1 > written.x1)
        clear(written.x1, replaces ? x0 : x1);
    written = { std::min(x0, written.x0), std::max(x1, written.x1) };
}

void IDirect3DSurface8::ClearLater(std::uint32_t value)
{
    const std::size_t height = static_cast<std::size_t>(Height());
    if (!mStaleRows)
        mStaleRows = std::make_unique<std::atomic<std::uint8_t>[]>(height);
    if (!mWritten)
        mWritten = std::make_unique<WrittenSpan[]>(height);
    for (std::size_t y = 0; y < height; ++y)
        mStaleRows[y].store(kCleared, std::memory_order_relaxed);
    if (mSpansWritten) {
        std::fill_n(mWritten.get(), height, WrittenSpan {});
        mSpansWritten = false;
    }
    mClearValue = value;
    mStaleCount.store(Height(), std::memory_order_release);
    SetHoldsOnly(value);
    mOpaqueRect = OpaquePixel(value) ? RECT { 0, 0, Width(), Height() } : RECT {};
    mOpacityKnown = true;
}

bool IDirect3DSurface8::FillClearedRow(int y)
{
    // Only the kept frame's own rows change kind under a lock, and never to or from this one.
    std::atomic<std::uint8_t>& stale = mStaleRows[static_cast<std::size_t>(y)];
    std::uint8_t expected = kCleared;
    if (!stale.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
        return false;
    WrittenSpan& written = mWritten[static_cast<std::size_t>(y)];
    std::fill(Row(y), Row(y) + written.x0, mClearValue);
    std::fill(Row(y) + std::max(written.x0, written.x1), Row(y) + Width(), mClearValue);
    written = {};
    mStaleCount.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

void IDirect3DSurface8::BeforeRows(int y0, int y1, int x, int n, bool replaces)
{
    if (!HasStaleRows())
        return;
    if (replaces && x == 0 && n == Width()) {
        PresentedSurface::ForgetRows(*this, y0, y1);
        return;
    }
    // The rows the draw completes are taken off together: one change of the count for them all,
    // where each would cost a locked exchange and a locked subtraction.
    int completed = 0;
    for (int y = y0; y < y1; ++y) {
        std::atomic<std::uint8_t>& stale = mStaleRows[static_cast<std::size_t>(y)];
        const std::uint8_t kind = stale.load(std::memory_order_relaxed);
        if (kind == kCleared) {
            if (CoverClearedRow(y, x, x + n, replaces)) {
                stale.store(0, std::memory_order_relaxed);
                ++completed;
            }
        } else if (kind != 0) {
            ReachStaleRow(y, x, x + n, replaces);
        }
    }
    if (completed != 0)
        mStaleCount.fetch_sub(completed, std::memory_order_acq_rel);
}

void IDirect3DSurface8::ForgetStaleRow(int y)
{
    if (mStaleRows[static_cast<std::size_t>(y)].exchange(0, std::memory_order_acq_rel))
        mStaleCount.fetch_sub(1, std::memory_order_acq_rel);
}

void IDirect3DSurface8::FindOpaqueRect() const
{
    BeforeRead();
    // A picture placed in a larger texture is a block of rows whose opaque pixels start and end
    // alike; the rows of its copied edge belong to it, the empty rest of the texture does not.
    RECT best {};
    std::int64_t bestArea = 0;
    RECT run {};
    for (int y = 0; y <= Height(); ++y) {
        int left = 0;
        int right = 0;
        if (y < Height()) {
            left = SkipPixels(Row(y), 0, Width(), false);
            right = SkipPixels(Row(y), left, Width(), true);
        }
        if (y < Height() && left == run.left && right == run.right)
            continue;
        const std::int64_t area = std::int64_t { run.right - run.left } * (y - run.top);
        if (area > bestArea) {
            bestArea = area;
            best = { run.left, run.top, run.right, y };
        }
        run = { left, y, right, y };
    }
    mOpaqueRect = best;
    mOpacityKnown = true;
}

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = { mShape.format, D3DRTYPE_SURFACE, mShape.usage, mShape.pool,
        static_cast<UINT>(mBlock.pixels.size() * 4), D3DMULTISAMPLE_NONE, mShape.width, mShape.height };
    return D3D_OK;
}

HRESULT IDirect3DSurface8::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    if (!locked || !mShape.lockable || mLocked)
        return D3DERR_INVALIDCALL;
    if (mHeldCopies)
        mHeldCopies->Run();
    RECT area { 0, 0, static_cast<LONG>(mShape.width), static_cast<LONG>(mShape.height) };
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom
            || rect->right > area.right || rect->bottom > area.bottom)
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    // Whoever holds the lock may read and write anywhere in the area.
    BeforeWrite(false);
    locked->Pitch = static_cast<INT>(mShape.width * 4);
    locked->pBits = Row(area.top) + area.left;
    mLocked = true;
    return D3D_OK;
}

HRESULT IDirect3DSurface8::UnlockRect()
{
    if (!mLocked)
        return D3DERR_INVALIDCALL;
    mLocked = false;
    // Found now, where the pixels were written (a picture's upload on a loading thread), not by
    // the first frame that draws them.
    FindOpaqueRect();
    return D3D_OK;
}

} // namespace compat::d3d8

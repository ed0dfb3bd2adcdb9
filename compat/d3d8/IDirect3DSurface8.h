#pragma once

// A 32-bit surface: the back buffer, a render target, or the single level of a texture. Its pixels
// are plain memory (one 0xAARRGGBB word per pixel, rows without padding) that the rasterizer draws
// into and that Lock hands out.

#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/D3D8Types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace compat::d3d8 {

class RowCopies;

// Memory for pixels. A block of megabytes (a frame, a large texture) lies on huge pages where the
// system offers them: the first writes into new memory then take a few page faults instead of
// hundreds, which cost a frame that makes such a block far more than its drawing.
void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* memory, std::size_t bytes) noexcept;

// Growing a vector with it leaves the new elements as the memory held them: a new surface's rows
// wait for a clear instead (ClearLater), so that rows a draw replaces whole are never written twice.
template <class T> struct UnfilledAllocator : std::allocator<T> {
    using value_type = T;
    template <class U> struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <class U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept { }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePixelMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A surface's memory, and whether every pixel of it holds one value.
struct PixelBlock {
    std::vector<std::uint32_t, UnfilledAllocator<std::uint32_t>> pixels;
    bool uniform = false;
    std::uint32_t value = 0;
};

class IDirect3DSurface8 : public ComObject {
public:
    struct Shape {
        UINT width;
        UINT height;
        D3DFORMAT format;
        DWORD usage;
        D3DPOOL pool;
        bool lockable;
    };

    explicit IDirect3DSurface8(const Shape& shape, ComObject* container = nullptr);
    ~IDirect3DSurface8() override;

    HRESULT GetDesc(D3DSURFACE_DESC* desc);
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();

    int Width() const { return static_cast<int>(mShape.width); }
    int Height() const { return static_cast<int>(mShape.height); }
    bool IsRenderTarget() const { return (mShape.usage & D3DUSAGE_RENDERTARGET) != 0; }
    // An X8 surface keeps no alpha, so drawing may write anything into that byte.
    bool KeepsAlpha() const { return mShape.format == D3DFMT_A8R8G8B8; }
    std::uint32_t* Row(int y) { return mPixels + static_cast<std::size_t>(y) * mShape.width; }
    const std::uint32_t* Row(int y) const { return mPixels + static_cast<std::size_t>(y) * mShape.width; }

    // The rows move into memory someone else owns and that has the surface's size and rows without
    // padding (a window's own pixels, so that a frame is drawn where it is shown); the surface's
    // own memory stays, unused, for when the rows move back (null), and each move copies the
    // pixels over. Only a surface that is not the kept frame lends itself out.
    void BorrowPixels(std::uint32_t* pixels);
    bool Borrowed() const { return mPixels != mBlock.pixels.data(); }

    // Present keeps the frame in memory without copying it: until the surface is written again,
    // the kept frame is these very pixels. Whatever writes calls this first. A write that is about
    // to overwrite every pixel lets the kept frame take this memory as it is, and the surface gets
    // the kept frame's old memory in exchange; any other write has the frame copied out first.
    void BeforeWrite(bool overwritesAll)
    {
        if (mPresented.load(std::memory_order_acquire))
            HandOverPresented(overwritesAll);
        else if (HasStaleRows())
            ForgetOrRestoreStaleRows(overwritesAll);
        if (!overwritesAll)
            mBlock.uniform = false;
        mOpacityKnown = false;
    }
    // Before a draw: the kept frame takes this memory at once, and the rows come back one by one
    // as the draw reaches them (BeforeSpan), so a frame that redraws every row copies nothing.
    // writesAlpha: the draw may change the alpha of a pixel (else a known opacity stays known).
    void BeforeDraw(bool writesAlpha);
    // A clear of the whole surface to value that writes nothing yet: each row gets the colour when
    // something first reads it or draws into part of it, and a span that replaces the row whole
    // never needs it. Called after BeforeWrite(true).
    void ClearLater(std::uint32_t value);
    // Rows that still wait for the pixels of the frame presented last, or for a clear.
    bool HasStaleRows() const { return mStaleCount.load(std::memory_order_acquire) != 0; }
    // A draw is about to write pixels x..x + n - 1 of row y; replaces: it overwrites them, reading
    // nothing. A row that waits for a clear gets the clear's colour only where the draw reads it,
    // or between it and what draws wrote before: the pictures of a background cut into several
    // textures replace a row in several spans, and none of the row needs the clear.
    void BeforeSpan(int y, int x, int n, bool replaces)
    {
        if (HasStaleRows() && mStaleRows[static_cast<std::size_t>(y)].load(std::memory_order_relaxed))
            ReachStaleRow(y, x, x + n, replaces);
    }
    // The same for rows y0..y1 - 1 at once.
    void BeforeRows(int y0, int y1, int x, int n, bool replaces);
    // Brings every row up to date before the pixels are read as a whole (as a texture, on screen).
    void BeforeRead() const
    {
        if (HasStaleRows())
            const_cast<IDirect3DSurface8*>(this)->ForgetOrRestoreStaleRows(false);
    }
    // A rectangle of pixels that all have alpha 255 (empty where there is none): drawn with alpha
    // blending, a draw that samples only these texels covers what lies below as a plain copy
    // would, whatever the rest of the texture holds (a picture in a larger power-of-two texture).
    // Known after a whole clear, found when a lock is let go, and after a draw that may write alpha
    // found on first asking.
    const RECT& OpaqueRect() const
    {
        if (!mOpacityKnown)
            FindOpaqueRect();
        return mOpaqueRect;
    }
    // Every pixel has alpha 255.
    bool Opaque() const { return Covers(OpaqueRect()); }
    // The same where it is known without looking at the pixels.
    bool KnownOpaque() const { return mOpacityKnown && Covers(mOpaqueRect); }
    // Every pixel holds value (after a clear of the whole surface, until the next other write), so
    // clearing it to that value again changes nothing.
    bool HoldsOnly(std::uint32_t value) const { return mBlock.uniform && mBlock.value == value; }
    void SetHoldsOnly(std::uint32_t value)
    {
        mBlock.uniform = true;
        mBlock.value = value;
    }
    // The copies held back that write this surface or read it (see RowCopies): they run before
    // the surface is locked.
    RowCopies* HeldCopies() const { return mHeldCopies; }
    void SetHeldCopies(RowCopies* copies) const { mHeldCopies = copies; }

private:
    friend class PresentedSurface;

    void HandOverPresented(bool overwritesAll);
    void ForgetOrRestoreStaleRows(bool overwritesAll);
    void ReachStaleRow(int y, int x0, int x1, bool replaces);
    // Pixels x0..x1 - 1 of row y, which waits for a clear, are about to be drawn: the clear's
    // colour goes where the draw or the gap to the part written before needs it. True when draws
    // have now written the whole row: it waits for nothing more (the caller takes it off).
    // Inlined into the loop over a draw's rows, which runs it for every row of every tile.
    [[gnu::always_inline]] inline bool CoverClearedRow(int y, int x0, int x1, bool replaces);
    // The same where the clear's colour must be written somewhere.
    void ClearAround(int y, int x0, int x1, bool replaces);
    // Gives a row that waits for a clear its colour, but for the part draws wrote since; false
    // when it waited for nothing or for the kept frame.
    bool FillClearedRow(int y);
    // Marks a row about to be overwritten whole as up to date.
    void ForgetStaleRow(int y);
    // The largest block of consecutive rows whose first runs of opaque pixels are the same.
    void FindOpaqueRect() const;
    bool Covers(const RECT& rect) const
    {
        return rect.left == 0 && rect.top == 0 && rect.right == Width() && rect.bottom == Height();
    }

    Shape mShape;
    PixelBlock mBlock;
    std::uint32_t* mPixels = nullptr; // the rows: mBlock's, or borrowed
    mutable bool mOpacityKnown = false;
    mutable RECT mOpaqueRect {};
    bool mLocked = false;
    mutable RowCopies* mHeldCopies = nullptr;
    // The kept frame still is this surface's memory.
    std::atomic<bool> mPresented { false };
    // After BeforeDraw, the rows whose pixels still are in the kept frame only (kFromKept), or after
    // ClearLater, the rows still to be cleared to mClearValue (kCleared); a surface has only one
    // kind at a time. A row is taken off by whoever exchanges its flag to 0; copying it back from
    // the kept frame happens under the kept frame's lock.
    static constexpr std::uint8_t kFromKept = 1;
    static constexpr std::uint8_t kCleared = 2;
    std::unique_ptr<std::atomic<std::uint8_t>[]> mStaleRows;
    std::atomic<int> mStaleCount { 0 };
    std::uint32_t mClearValue = 0;
    // Of each row that waits for a clear, the pixels x0..x1 - 1 that draws wrote since (none
    // while x0 == x1). Only the drawing thread gives rows that kind and works on them.
    struct WrittenSpan {
        int x0 = 0;
        int x1 = 0;
    };
    std::unique_ptr<WrittenSpan[]> mWritten;
    // Some row's span is not empty. A frame whose draws replace whole rows writes none, and its
    // next clear then leaves the spans alone instead of touching every row's.
    bool mSpansWritten = false;
};

} // namespace compat::d3d8

#pragma once

// Copies of texels as they are into a render target, held back until something else happens so
// that the copies of neighbouring textures run row by row: a picture wider than a texture is drawn
// from several textures side by side, one draw each, and copying each draw's rows at once wrote
// every row of the target in pieces far apart in time. Held back, a target row is written whole,
// left to right, one run of memory that the processor streams out line after line, whether it is
// written around the caches or through them.
//
// The device runs the held copies before anything else reads or writes the target or changes a
// held texture: another draw, a clear, a change of target, the end of the scene, a lock of either
// surface. Each held surface knows the copies that wait on it (IDirect3DSurface8::HeldCopies).

#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/IDirect3DSurface8.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace compat::d3d8 {

class RowCopies {
public:
    // Pixels x..x + n - 1 of target rows y0..y1 - 1 get the texels from `texels` on, a texture row
    // of `pitch` texels per target row. The texels lie in the texture's own memory. aroundCaches:
    // written with StreamCopySpan, else through the caches.
    struct Copy {
        int x = 0;
        int n = 0;
        int y0 = 0;
        int y1 = 0;
        const std::uint32_t* texels = nullptr;
        std::ptrdiff_t pitch = 0;
        bool aroundCaches = true;
    };

    RowCopies() = default;
    RowCopies(const RowCopies&) = delete;
    RowCopies& operator=(const RowCopies&) = delete;
    ~RowCopies() { Run(); }

    // Holds the copy from the texture into the target (never the same surface); the copies held
    // before run first when the new one cannot join them (another target, pixels they write, the
    // other way of writing, no room). The target's rows must already be readied for the copy (BeforeRows).
    void Add(IDirect3DSurface8& target, const IDirect3DSurface8& texture, const Copy& copy);
    // Writes the held copies, if any.
    void Run()
    {
        if (mCount != 0)
            RunHeld();
    }
    bool Empty() const { return mCount == 0; }

private:
    static constexpr std::size_t kMaxCopies = 8;

    struct Held {
        Copy copy;
        ComRef<IDirect3DSurface8> texture;
    };

    bool Joins(const IDirect3DSurface8& target, const Copy& copy) const;
    void RunHeld();

    ComRef<IDirect3DSurface8> mTarget;
    std::array<Held, kMaxCopies> mHeld;
    std::size_t mCount = 0;
};

} // namespace compat::d3d8

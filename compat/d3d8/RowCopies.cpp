#include "compat/d3d8/RowCopies.h"

#include "compat/d3d8/SpanKernels.h"

#include <algorithm>
#include <climits>

namespace compat::d3d8 {

bool RowCopies::Joins(const IDirect3DSurface8& target, const Copy& copy) const
{
    if (mTarget.Get() != &target || mCount == kMaxCopies || mHeld[0].copy.aroundCaches != copy.aroundCaches)
        return false;
    // Copies that write apart from one another may run in any order.
    return std::none_of(
        mHeld.begin(), mHeld.begin() + static_cast<std::ptrdiff_t>(mCount), [&](const Held& held) {
            const Copy& other = held.copy;
            return copy.x < other.x + other.n && other.x < copy.x + copy.n && copy.y0 < other.y1
                && other.y0 < copy.y1;
        });
}

void RowCopies::Add(IDirect3DSurface8& target, const IDirect3DSurface8& texture, const Copy& copy)
{
    if (mCount != 0 && !Joins(target, copy))
        RunHeld();
    // A surface knows one set of held copies: those of another device run first.
    for (const IDirect3DSurface8* surface : { static_cast<const IDirect3DSurface8*>(&target), &texture })
        if (RowCopies* other = surface->HeldCopies(); other && other != this)
            other->Run();
    if (mCount == 0)
        mTarget.Assign(&target);
    target.SetHeldCopies(this);
    texture.SetHeldCopies(this);
    Held& held = mHeld[mCount++];
    held.copy = copy;
    // Holding a reference to the texture changes nothing in it.
    held.texture.Assign(const_cast<IDirect3DSurface8*>(&texture));
}

void RowCopies::RunHeld()
{
    IDirect3DSurface8& target = *mTarget.Get();
    // Each row left to right: the textures side by side give one run of the row's memory.
    std::array<const Copy*, kMaxCopies> order;
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (std::size_t i = 0; i < mCount; ++i) {
        const Copy& copy = mHeld[i].copy;
        order[i] = &copy;
        top = std::min(top, copy.y0);
        bottom = std::max(bottom, copy.y1);
    }
    const auto end = order.begin() + static_cast<std::ptrdiff_t>(mCount);
    // A few copies, mostly drawn left to right already: each slides left past those beyond it.
    for (auto it = order.begin() + 1; it < end; ++it)
        for (auto at = it; at != order.begin() && (*(at - 1))->x > (*at)->x; --at)
            std::iter_swap(at - 1, at);
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = target.Row(y);
        for (auto it = order.begin(); it != end; ++it) {
            const Copy& copy = **it;
            if (y < copy.y0 || y >= copy.y1)
                continue;
            const std::uint32_t* texels = copy.texels + (y - copy.y0) * copy.pitch;
            if (copy.aroundCaches)
                StreamCopySpan(row + copy.x, texels, copy.n);
            else
                std::copy(texels, texels + copy.n, row + copy.x);
        }
    }
    if (mHeld[0].copy.aroundCaches)
        FinishStreamedCopies();
    const std::size_t count = mCount;
    mCount = 0;
    if (target.HeldCopies() == this)
        target.SetHeldCopies(nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        if (mHeld[i].texture->HeldCopies() == this)
            mHeld[i].texture->SetHeldCopies(nullptr);
        mHeld[i].texture.Reset();
    }
    mTarget.Reset();
}

} // namespace compat::d3d8

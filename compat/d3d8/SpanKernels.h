#pragma once

// The per-pixel arithmetic of spans, four pixels at a time where the processor has SSE2. Every
// kernel gives exactly the result of its one-pixel form (used for the tail of a span), so the
// pictures do not depend on the span's length or alignment.

#include <cstddef>
#include <cstdint>

namespace compat::d3d8 {

// dst = src * a + dst * (1 - a); bits set in keep are left as they were.
void BlendAlphaSpan(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep);
// dst = dst + src * a, clamped.
void BlendAdditiveSpan(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep);
void CopyMaskedSpan(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep);

// Rows of n pixels, each pitch pixels after the last, copied with stores that go past this
// processor's caches: for pixels that another process reads next (a window's own pixels, which the
// display server takes from them), whose lines would otherwise each be fetched back from that
// process's cache before being written over. Source and target do not overlap. StreamedSpansDone
// must follow before anyone else reads them.
void CopyRowsStreamed(std::uint32_t* dst, std::ptrdiff_t dstPitch, const std::uint32_t* src,
    std::ptrdiff_t srcPitch, int n, int rows);
void StreamedSpansDone();

// Channel by channel products, as the stage operation modulate.
void ModulateSpan(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, int n);
void ModulateSpanByColour(std::uint32_t* out, const std::uint32_t* a, std::uint32_t colour, int n);

} // namespace compat::d3d8

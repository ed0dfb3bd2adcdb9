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
// dst = src for spans that do not overlap, written around the caches where the processor has AVX2
// (copied plainly elsewhere): the target's lines are not read first, and do not push other lines
// out. The pixels are certain to be seen by other threads and the display only after
// FinishStreamedCopies.
void StreamCopySpan(std::uint32_t* dst, const std::uint32_t* src, std::ptrdiff_t n);
void FinishStreamedCopies();

// Channel by channel products, as the stage operation modulate.
void ModulateSpan(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, int n);
void ModulateSpanByColour(std::uint32_t* out, const std::uint32_t* a, std::uint32_t colour, int n);

} // namespace compat::d3d8

// The alpha-blend span against its one-pixel formula, over spans of every length the wide and the
// four-pixel forms and their tails split differently.

#include "compat/d3d8/SpanKernels.h"
#include "compat/d3d8/AdapterSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Per channel (s * a + d * (255 - a)) / 255 rounded; a transparent source leaves the target as it
// was; bits set in keep keep the target's.
std::uint32_t AlphaOver(std::uint32_t s, std::uint32_t d, std::uint32_t keep)
{
    const std::uint32_t a = s >> 24;
    if (a == 0)
        return d;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t x = (s >> shift & 0xff) * a + (d >> shift & 0xff) * (255 - a) + 128;
        out |= ((x + (x >> 8)) >> 8) << shift;
    }
    return (out & ~keep) | (d & keep);
}

TEST(SpanKernelsTest, AlphaBlendSpansFollowTheFormulaWhateverTheirLengthAndAlphas)
{
    std::mt19937 random(9);
    // Alphas drawn from each mix: clear, opaque, translucent, and runs of each beside the others.
    const auto alphaOf = [&](int mix, int i) -> std::uint32_t {
        switch (mix) {
        case 0:
            return 0;
        case 1:
            return 255;
        case 2:
            return random() % 256;
        default:
            return (i / 8) % 3 == 0 ? 0 : (i / 8) % 3 == 1 ? 255 : random() % 256;
        }
    };
    for (const std::uint32_t keep : { 0u, 0xff000000u })
        for (int mix = 0; mix < 4; ++mix)
            for (int n = 0; n <= 40; ++n)
                for (int offset : { 0, 1, 3 }) {
                    std::vector<std::uint32_t> src(static_cast<std::size_t>(n + offset));
                    std::vector<std::uint32_t> dst(src.size());
                    for (std::size_t i = 0; i < src.size(); ++i) {
                        src[i] = alphaOf(mix, static_cast<int>(i)) << 24 | (random() & 0xffffffu);
                        dst[i] = static_cast<std::uint32_t>(random());
                    }
                    std::vector<std::uint32_t> expected = dst;
                    for (int i = offset; i < n + offset; ++i)
                        expected[i] = AlphaOver(src[i], dst[i], keep);
                    compat::d3d8::BlendAlphaSpan(dst.data() + offset, src.data() + offset, n, keep);
                    ASSERT_EQ(dst, expected) << "length " << n << ", mix " << mix << ", keep " << keep;
                }
}

// Rows copied around the caches land whole whatever their length and where they start (every
// phase of a 32-byte store), and the pixels beside them stay.
TEST(SpanKernelsTest, StreamedCopiesCopyEveryPixelAndNothingElse)
{
    std::mt19937 random(5);
    for (int n = 0; n <= 56; ++n)
        for (int offset = 0; offset < 8; ++offset) {
            std::vector<std::uint32_t> src(static_cast<std::size_t>(n + 8));
            std::vector<std::uint32_t> dst(src.size());
            for (std::size_t i = 0; i < src.size(); ++i) {
                src[i] = static_cast<std::uint32_t>(random());
                dst[i] = static_cast<std::uint32_t>(random());
            }
            std::vector<std::uint32_t> expected = dst;
            std::copy_n(src.begin() + 1, n, expected.begin() + offset);
            compat::d3d8::StreamCopySpan(dst.data() + offset, src.data() + 1, n);
            compat::d3d8::FinishStreamedCopies();
            ASSERT_EQ(dst, expected) << "length " << n << ", offset " << offset;
        }
}

// The suite's run with VORN_NO_AVX2=1 (beside the golden images) draws with the four-pixel forms, as a
// processor without AVX2 does, whatever this one has.
TEST(SpanKernelsTest, TheSwitchWithoutAvx2LeavesTheFourPixelForms)
{
    if (!std::getenv("VORN_NO_AVX2"))
        GTEST_SKIP() << "for the run with VORN_NO_AVX2=1";
    EXPECT_EQ(compat::d3d8::SpanPixelsOfProcessor(), 4);
}

} // namespace

// The sampler's wide paths (four samples at a time, rows at one texel per pixel, straight row
// reads) against one sample at a time.

#include "compat/d3d8/TextureSampler.h"
#include "compat/d3d8/IDirect3DSurface8.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using compat::d3d8::IDirect3DSurface8;
using compat::d3d8::TextureSampler;

TEST(TextureSamplerTest, SpansMatchSingleSamples)
{
    std::mt19937 random(5);
    for (const auto& [width, height] : { std::pair { 8, 8 }, { 1, 5 }, { 37, 3 }, { 64, 64 } }) {
        compat::d3d8::ComRef<IDirect3DSurface8> texture;
        texture.Adopt(new IDirect3DSurface8({ static_cast<UINT>(width), static_cast<UINT>(height),
            D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED, true }));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                texture->Row(y)[x] = static_cast<std::uint32_t>(random());
        std::uniform_int_distribution<std::int64_t> position(
            -3 * TextureSampler::kOne, (width + 3) * TextureSampler::kOne);
        std::uniform_int_distribution<std::int64_t> step(-2 * TextureSampler::kOne, 2 * TextureSampler::kOne);
        for (bool linear : { false, true }) {
            const TextureSampler sampler(*texture.Get(), linear);
            for (int round = 0; round < 200; ++round) {
                std::int64_t u = position(random);
                std::int64_t v = position(random) * height / width;
                if (round % 6 == 0) {
                    // On texel centres, where whole rows are read straight.
                    u = (u >> TextureSampler::kFractionBits << TextureSampler::kFractionBits)
                        + TextureSampler::kOne / 2;
                    v = (v >> TextureSampler::kFractionBits << TextureSampler::kFractionBits)
                        + TextureSampler::kOne / 2;
                }
                // Every third span walks a row at one texel per pixel, the others any direction.
                const bool row = round % 3 == 0;
                const std::int64_t du = row ? TextureSampler::kOne : step(random);
                const std::int64_t dv = row ? 0 : step(random);
                const int n = 1 + round % 41;
                std::vector<std::uint32_t> out(n);
                const std::uint32_t* span = sampler.Sample(u, v, du, dv, n, out.data());
                for (int i = 0; i < n; ++i) {
                    std::uint32_t single;
                    // A lone sample with a tiny vertical step takes the one-sample path.
                    const std::uint32_t expected = *sampler.Sample(u + i * du, v + i * dv, du, 1, 1, &single);
                    ASSERT_EQ(span[i], expected)
                        << width << "x" << height << (linear ? " linear" : " point") << " u " << u << " v "
                        << v << " du " << du << " dv " << dv << " at " << i;
                }
            }
        }
    }
}

} // namespace

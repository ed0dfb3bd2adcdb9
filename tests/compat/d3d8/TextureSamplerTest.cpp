// The sampler's wide paths (four samples at a time, rows at one texel per pixel, straight row
// reads) against one sample at a time.

#include "compat/d3d8/TextureSampler.h"
#include "compat/d3d8/IDirect3DSurface8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using compat::d3d8::IDirect3DSurface8;
using compat::d3d8::TextureSampler;

// Bilinear filtering by its definition: the four texels around the sample point, their indices
// held to the texture, weighed by the 8-bit fractions, first down the columns and then across.
std::uint32_t Bilinear(const IDirect3DSurface8& texture, std::int64_t u, std::int64_t v)
{
    u -= TextureSampler::kOne / 2;
    v -= TextureSampler::kOne / 2;
    const auto at = [&](std::int64_t x, std::int64_t y) {
        return texture.Row(static_cast<int>(std::clamp<std::int64_t>(y, 0, texture.Height() - 1)))[std::clamp<std::int64_t>(
            x, 0, texture.Width() - 1)];
    };
    const auto lerp = [](std::uint32_t a, std::uint32_t b, std::uint32_t f) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= ((((a >> shift) & 0xff) * (256 - f) + ((b >> shift) & 0xff) * f) >> 8) << shift;
        return out;
    };
    const std::int64_t x = u >> TextureSampler::kFractionBits;
    const std::int64_t y = v >> TextureSampler::kFractionBits;
    const auto fx = static_cast<std::uint32_t>(u >> 8) & 0xff;
    const auto fy = static_cast<std::uint32_t>(v >> 8) & 0xff;
    return lerp(lerp(at(x, y), at(x, y + 1), fy), lerp(at(x + 1, y), at(x + 1, y + 1), fy), fx);
}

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
                std::int64_t du = row ? TextureSampler::kOne : step(random);
                std::int64_t dv = row ? 0 : step(random);
                if (round % 6 == 1 && width > 1 && height > 1) {
                    // From anywhere up to the last pair of texels, in small steps: wholly inside
                    // the texture, or just past its edge.
                    const auto inside = [&](int size) {
                        return TextureSampler::kOne / 2
                            + std::uniform_int_distribution<std::int64_t>(0, (size - 1) * TextureSampler::kOne - 1)(random);
                    };
                    u = inside(width);
                    v = inside(height);
                    du /= 64;
                    dv /= 64;
                }
                const int n = 1 + round % 41;
                std::vector<std::uint32_t> out(n);
                const std::uint32_t* span = sampler.Sample(u, v, du, dv, n, out.data());
                for (int i = 0; i < n; ++i) {
                    std::uint32_t single;
                    // A lone sample with a tiny vertical step takes the one-sample path.
                    const std::uint32_t expected = *sampler.Sample(u + i * du, v + i * dv, du, 1, 1, &single);
                    if (linear) {
                        ASSERT_EQ(span[i], Bilinear(*texture.Get(), u + i * du, v + i * dv))
                            << width << "x" << height << " u " << u << " v " << v << " du " << du << " dv " << dv
                            << " at " << i;
                    }
                    ASSERT_EQ(span[i], expected)
                        << width << "x" << height << (linear ? " linear" : " point") << " u " << u << " v "
                        << v << " du " << du << " dv " << dv << " at " << i;
                }
            }
        }
    }
}

} // namespace

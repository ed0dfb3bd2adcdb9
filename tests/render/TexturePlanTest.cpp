/*
 * Checks how a picture is divided into tiles and how large the textures behind them are, by
 * arithmetic alone and without a device. Make takes the picture size, flags and the device limits
 * and returns the plan: tiles give the areas of the picture, textures the sizes to create. A tile
 * may be smaller than its texture, and several tiles may share one.
 */
#include "vorn/render/TexturePlan.h"

#include <gtest/gtest.h>

namespace {

using vorn::TexturePlan;

// The default aspect limit equals the largest side, so it restricts nothing: even 1024 x 1 is
// within it.
vorn::TextureLimits Limits(int maximum = 1024, int aspect = 1024, bool powerOfTwo = true)
{
    vorn::TextureLimits limits;
    limits.powerOfTwo = powerOfTwo;
    limits.maxWidth = limits.maxHeight = maximum;
    limits.maxAspectRatio = aspect;
    return limits;
}

TEST(TexturePlanTest, TileLengths)
{
    // A length is rounded up to a power of two while the padding is small: 65 wastes 63 and 960
    // wastes 64. Rounding 300 up would waste 212, so the tile is cut at 256 and 44 pixels are left
    // for the next one. Zero still gives 1.
    const int cases[][2] = { { 0, 1 }, { 1, 1 }, { 63, 64 }, { 65, 128 }, { 100, 128 }, { 300, 256 },
        { 600, 512 }, { 768, 512 }, { 960, 1024 }, { 1000, 1024 } };
    for (const auto& c : cases)
        EXPECT_EQ(TexturePlan::TileLength(c[0]), c[1]) << c[0];
}

TEST(TexturePlanTest, ScreenSizedImageIsRowsOf512And256)
{
    const TexturePlan plan = TexturePlan::Make(1024, 768, 0, Limits());
    EXPECT_EQ(plan.columns, 1);
    ASSERT_EQ(plan.rows, 2);
    ASSERT_EQ(plan.tiles.size(), 2u);
    EXPECT_EQ(plan.tiles[0].y, 0);
    EXPECT_EQ(plan.tiles[0].height, 512);
    EXPECT_EQ(plan.tiles[1].y, 512);
    EXPECT_EQ(plan.tiles[1].height, 256);
    EXPECT_EQ(plan.textures[0].width, 1024);
    EXPECT_EQ(plan.textures[0].height, 512);
    EXPECT_EQ(plan.textures[1].height, 256);
    // The shifts are the exponents of the first tile's size, 2^10 = 1024 and 2^9 = 512. Shifting y
    // = 600 right by 9 gives row 1.
    EXPECT_EQ(plan.shiftX, 10);
    EXPECT_EQ(plan.shiftY, 9);
}

TEST(TexturePlanTest, SmallImagesTakeOneTexture)
{
    struct Case {
        int width, height;
        std::uint32_t flags;
        vorn::TextureLimits limits;
        int texWidth, texHeight;
    };
    // 600 x 20 would be cut into strips without a flag; here each side is rounded up instead, to
    // 1024 and 32. With an aspect limit of 8, a width of 512 needs a height of at least 512 / 8 =
    // 64.
    const Case cases[] = {
        { 100, 100, 0, Limits(), 128, 128 },
        { 100, 100, 0, Limits(1024, 1024, false), 100, 100 }, // any size will do
        { 600, 20, TexturePlan::kExactSize, Limits(), 1024, 32 }, // exact: never strips
        { 600, 20, TexturePlan::kRenderTarget, Limits(), 1024, 32 },
        { 10, 10, TexturePlan::kSmall | TexturePlan::kExactSize, Limits(), 64, 64 },
        { 512, 8, TexturePlan::kExactSize, Limits(1024, 8), 512,
            64 }, // the short side grows to keep the aspect
        { 1, 1, 0, Limits(), 1, 1 },
    };
    for (const Case& c : cases) {
        const TexturePlan plan = TexturePlan::Make(c.width, c.height, c.flags, c.limits);
        ASSERT_EQ(plan.textures.size(), 1u) << c.width << " x " << c.height;
        EXPECT_EQ(plan.textures[0].width, c.texWidth) << c.width << " x " << c.height;
        EXPECT_EQ(plan.textures[0].height, c.texHeight) << c.width << " x " << c.height;
        // The tile keeps the picture's width; the padding belongs to the texture only.
        EXPECT_EQ(plan.tiles[0].width, c.width);
    }
    EXPECT_TRUE(TexturePlan::Make(0, 10, 0, Limits()).tiles.empty());
}

TEST(TexturePlanTest, LongThinImagesAreStripsInOneTexture)
{
    const TexturePlan across = TexturePlan::Make(600, 20, 0, Limits());
    ASSERT_EQ(across.textures.size(), 1u);
    EXPECT_EQ(across.textures[0].width, 256);
    EXPECT_EQ(across.textures[0].height, 64);
    ASSERT_EQ(across.tiles.size(), 3u);
    EXPECT_EQ(across.columns, 3);
    EXPECT_EQ(across.tiles[1].x, 256);
    // Strips of 20 rows lie 22 apart, which leaves 2 rows between neighbours. The last starts at
    // 44 and ends at 64, exactly filling the texture.
    EXPECT_EQ(across.tiles[1].texY, 22);
    EXPECT_EQ(across.tiles[2].width, 88);
    EXPECT_EQ(across.tiles[2].texY, 44);
    EXPECT_LT(across.Area(), 512 * 32 + 128 * 32);

    const TexturePlan down = TexturePlan::Make(20, 600, 0, Limits());
    ASSERT_EQ(down.tiles.size(), 3u);
    EXPECT_EQ(down.rows, 3);
    EXPECT_EQ(down.textures[0].width, 64);
    EXPECT_EQ(down.tiles[2].texX, 44);
    EXPECT_EQ(down.tiles[2].y, 512);
}

TEST(TexturePlanTest, ImagesBeyondTheLimitAreCutIntoTiles)
{
    // The exact-size flag does not prevent cutting once the picture exceeds the largest texture:
    // 130 becomes 64 + 64 + 2.
    const TexturePlan plan = TexturePlan::Make(130, 40, TexturePlan::kExactSize, Limits(64, 64));
    EXPECT_EQ(plan.columns, 3);
    EXPECT_EQ(plan.rows, 1);
    ASSERT_EQ(plan.tiles.size(), 3u);
    EXPECT_EQ(plan.tiles[2].x, 128);
    EXPECT_EQ(plan.tiles[2].width, 2);
    EXPECT_EQ(plan.textures[2].width, 2);
    EXPECT_EQ(plan.textures[0].height, 64);
}

} // namespace

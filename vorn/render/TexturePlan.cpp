/*
 * Works out how an image is spread over textures, without touching a device. Make lays out a grid,
 * whose tile size comes from TextureSizeFor and TileLength, and unless the flags ask for exact
 * sizes also tries strips; the layout with less texture area wins. The shifts in a plan turn image
 * coordinates into a column and a row, so tile order and shifts have to agree with
 * TextureEntry::TileAt.
 */
#include "vorn/render/TexturePlan.h"

#include <algorithm>
#include <array>
#include <bit>

namespace vorn {

namespace {

int NextPowerOfTwo(int n)
{
    return n <= 1 ? 1 : static_cast<int>(std::bit_ceil(static_cast<unsigned>(n)));
}

// Rounds up: 64 gives 6, 65 gives 7.
int Log2Ceil(int n)
{
    return std::bit_width(static_cast<unsigned>(NextPowerOfTwo(n))) - 1;
}

int CeilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

// Short strips are kept apart by two rows: one holds the copied edge, one keeps the filter of the
// next strip off it.
constexpr int kStripGap = 2;
constexpr int kMaxStrips = 7;
// Pixels of a strip-packed image per tile across its short side: more than any image has.
constexpr int kWholeSideShift = 15;

} // namespace

// Looks the length up in a table built once, on the first call. Anything above 1023 gets the entry
// of 1023, which is 1024.
int TexturePlan::TileLength(int length)
{
    static const std::array<int, 1024> table = [] {
        std::array<int, 1024> sizes {};
        for (int n = 0; n < 1024; ++n) {
            const int p = NextPowerOfTwo(n);
            int size = p;
            // A length just above a power of two takes one texture of the lower power and a
            // remainder instead of wasting most of the higher one.
            if (p - n > 64) {
                size = p / 2;
                // Halves on while the remainder would itself need a large texture. For 900, 512
                // leaves 388, so the size drops to 256, which leaves 132. For 300, 256 leaves 44
                // and stays.
                while (n % size >= 256 && !std::has_single_bit(static_cast<unsigned>(n % size)))
                    size /= 2;
            }
            sizes[n] = size;
        }
        return sizes;
    }();
    return table[std::clamp(length, 0, 1023)];
}

// With exact the result holds the whole length, as a tile already cut needs; without it the size
// may be smaller than the image, which Grid then cuts. A length at or over the maximum gets the
// maximum.
TexturePlan::Size TexturePlan::TextureSizeFor(
    std::uint32_t flags, int width, int height, bool exact, const TextureLimits& limits)
{
    if (flags & kSmall)
        return { 64, 64 };
    if (flags & kRenderTarget)
        flags |= kExactSize;
    const auto fit = [&](int length, int maximum) {
        if (length >= maximum)
            return maximum;
        if (!limits.powerOfTwo)
            return length;
        return (exact || (flags & kExactSize)) ? NextPowerOfTwo(length) : TileLength(length);
    };
    Size size { fit(width, limits.maxWidth), fit(height, limits.maxHeight) };
    size.width = std::max(size.width, limits.minWidth);
    size.height = std::max(size.height, limits.minHeight);
    const std::int64_t aspect = std::max(limits.maxAspectRatio, 1);
    // Doubles the short side until the ratio is allowed: 256 x 16 at a limit of 8 becomes 256 x
    // 32.
    while (std::max(size.width, size.height) > std::min(size.width, size.height) * aspect) {
        if (size.width < size.height)
            size.width *= 2;
        else
            size.height *= 2;
    }
    return size;
}

// Counts whole textures, unused margins included, since that is the memory Make compares.
std::int64_t TexturePlan::Area() const
{
    std::int64_t area = 0;
    for (const Size& size : textures)
        area += static_cast<std::int64_t>(size.width) * size.height;
    return area;
}

// Gives every tile its own texture. With power-of-two sizes up to 1024 and an aspect limit of 8,
// 300 x 200 becomes a 256 x 200 tile in a 256 x 256 texture and a 44 x 200 tile in a 64 x 256 one.
TexturePlan TexturePlan::Grid(int width, int height, std::uint32_t flags, const TextureLimits& limits)
{
    TexturePlan plan;
    const Size tile = TextureSizeFor(flags, width, height, false, limits);
    plan.columns = CeilDiv(width, tile.width);
    plan.rows = CeilDiv(height, tile.height);
    // A tile that is no power of two rounds up: one 300 wide gets shift 9, which keeps its pixels
    // in column 0.
    plan.shiftX = Log2Ceil(tile.width);
    plan.shiftY = Log2Ceil(tile.height);
    // Row by row, as TileAt multiplies the row by the column count.
    for (int row = 0; row < plan.rows; ++row) {
        for (int column = 0; column < plan.columns; ++column) {
            Tile t;
            t.x = column * tile.width;
            t.y = row * tile.height;
            t.width = std::min(tile.width, width - t.x);
            t.height = std::min(tile.height, height - t.y);
            t.texture = static_cast<int>(plan.textures.size());
            plan.tiles.push_back(t);
            plan.textures.push_back(TextureSizeFor(flags, t.width, t.height, true, limits));
        }
    }
    return plan;
}

// Tries several strip counts and keeps the smallest texture. With sizes up to 1024 and an aspect
// limit of 8, 1000 x 20 becomes two strips in 512 x 64: the first 512 long at offset 0, the second
// 488 long at offset 22.
TexturePlan TexturePlan::Strips(int width, int height, const TextureLimits& limits)
{
    const bool across = width >= height; // strips cut along the width, stacked downwards
    const int longSide = across ? width : height;
    const int shortSide = across ? height : width;
    const int maxLong = across ? limits.maxWidth : limits.maxHeight;
    const int minLong = across ? limits.minWidth : limits.minHeight;
    const int maxShort = across ? limits.maxHeight : limits.maxWidth;
    const int minShort = across ? limits.minHeight : limits.minWidth;
    const std::int64_t aspect = std::max(limits.maxAspectRatio, 1);

    int bestLength = 0;
    int bestOther = 0;
    int bestStrips = 0;
    std::int64_t bestArea = 0;
    // Starts at the fewest strips that fit the longest side allowed, but at least two.
    for (int n = std::max(2, CeilDiv(longSide, maxLong)); n <= kMaxStrips; ++n) {
        const int length = std::clamp(NextPowerOfTwo(CeilDiv(longSide, n)), minLong, maxLong);
        const int strips = CeilDiv(longSide, length);
        // The last strip needs no gap after it: two strips of 20 take 42 rows, rounded up to 64.
        int other = NextPowerOfTwo((shortSide + kStripGap) * strips - kStripGap);
        if (other > maxShort)
            continue;
        other = std::max(other, minShort);
        if (std::max(length, other) > std::min(length, other) * aspect)
            continue;
        const std::int64_t area = static_cast<std::int64_t>(length) * other;
        if (bestArea == 0 || area < bestArea) {
            bestArea = area;
            bestLength = length;
            bestOther = other;
            bestStrips = strips;
        }
    }
    TexturePlan plan;
    if (bestArea == 0)
        return plan;
    plan.textures.push_back(across ? Size { bestLength, bestOther } : Size { bestOther, bestLength });
    plan.columns = across ? bestStrips : 1;
    plan.rows = across ? 1 : bestStrips;
    plan.shiftX = across ? Log2Ceil(bestLength) : kWholeSideShift;
    plan.shiftY = across ? kWholeSideShift : Log2Ceil(bestLength);
    for (int i = 0; i < bestStrips; ++i) {
        const int start = i * bestLength;
        const int length = std::min(bestLength, longSide - start);
        const int offset = (shortSide + kStripGap) * i;
        Tile t;
        if (across)
            t = { start, 0, length, shortSide, 0, offset, 0 };
        else
            t = { 0, start, shortSide, length, offset, 0, 0 };
        plan.tiles.push_back(t);
    }
    return plan;
}

TexturePlan TexturePlan::Make(int width, int height, std::uint32_t flags, const TextureLimits& limits)
{
    if (width <= 0 || height <= 0)
        return {};
    TexturePlan grid = Grid(width, height, flags, limits);
    if (flags & (kExactSize | kRenderTarget))
        return grid;
    TexturePlan strips = Strips(width, height, limits);
    // On equal area the grid stays.
    if (!strips.tiles.empty() && strips.Area() < grid.Area())
        return strips;
    return grid;
}

} // namespace vorn

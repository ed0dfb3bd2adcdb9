#pragma once

// How an image is laid out in device textures: cut into a grid of power-of-two tiles (the last
// column and row narrower), or, for long thin images, cut into strips stacked across one texture.

#include <cstdint>
#include <vector>

namespace vorn {

// What the device accepts, read from its capabilities.
struct TextureLimits {
    bool powerOfTwo = true;
    int maxAspectRatio = 1;
    int minWidth = 1;
    int minHeight = 1;
    int maxWidth = 64;
    int maxHeight = 64;
};

struct TexturePlan {
    // Image flags the plan reads.
    enum : std::uint32_t {
        kExactSize = 0x2, // next power of two, never strips
        kSmall = 0x4, // one 64 x 64 texture
        kRenderTarget = 0x100,
    };

    struct Size {
        int width = 0;
        int height = 0;
    };
    struct Tile {
        int x = 0, y = 0, width = 0, height = 0; // in the image
        int texX = 0, texY = 0; // where it sits in its texture
        int texture = 0; // index into textures
    };

    std::vector<Size> textures;
    std::vector<Tile> tiles;
    int columns = 0;
    int rows = 0;
    int shiftX = 0; // log2 of the image pixels per tile across
    int shiftY = 0;

    static TexturePlan Make(int width, int height, std::uint32_t flags, const TextureLimits& limits);
    // The tile length for an image length below 1024 (see TextureSizeFor).
    static int TileLength(int length);
    static Size TextureSizeFor(
        std::uint32_t flags, int width, int height, bool exact, const TextureLimits& limits);
    std::int64_t Area() const;

private:
    static TexturePlan Grid(int width, int height, std::uint32_t flags, const TextureLimits& limits);
    // An empty plan when no strip layout fits the limits.
    static TexturePlan Strips(int width, int height, const TextureLimits& limits);
};

} // namespace vorn

#pragma once

// What the texture manager keeps for one image: the size and flags the textures were made for,
// and the tiles that hold its pixels. The image points to its entry and the entry back to it.

#include "vorn/core/DLinked.h"

#include <cstdint>
#include <vector>

namespace Quodle {
class Image;
}

namespace vorn {

class TextureManager;

struct TextureTile {
    std::uint32_t slot = 0; // texture slot, 0 for none
    std::uint16_t texX = 0; // where the tile sits in its texture
    std::uint16_t texY = 0;
    std::uint16_t x = 0; // the tile's rectangle in the image
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

class TextureEntry : public Zeth::DLinked<TextureEntry> {
public:
    enum State : int { kNone = 0, kReady = 4, kReadyVideo = 7 };

    bool IsSingleTexture() const { return mLastColumn == 0 && mLastRow == 0; }
    int TileAt(unsigned u, unsigned v) const
    {
        return static_cast<int>((v >> mShiftY) * static_cast<unsigned>(mLastColumn + 1) + (u >> mShiftX));
    }

    Quodle::Image* mImage = nullptr;
    const TextureManager* mManager = nullptr; // the manager, and so the device, whose textures these are
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::uint32_t mFlags = 0;
    int mState = kNone;
    int mLastColumn = -1; // columns and rows minus 1; -1 without tiles
    int mLastRow = -1;
    int mShiftX = 0; // log2 of the tile width and height
    int mShiftY = 0;
    std::vector<TextureTile> mTiles;
};

} // namespace vorn

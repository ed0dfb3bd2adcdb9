#pragma once

// Keeps, for every image that has been drawn, the device textures that hold its pixels: plans how
// the image is cut into textures the device accepts, creates them, uploads the pixels and releases
// everything when the image changes, dies or the device goes. The device half (creating, filling
// and destroying one texture) belongs to the concrete device.
//
// Used by the drawing thread only, but for Prepare, which a loading thread calls.

#include "vorn/_quodle/image/Image.h"
#include "vorn/render/TextureEntry.h"
#include "vorn/render/TexturePlan.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

// A tile of a plan as the entry keeps it, in the texture of slot.
TextureTile TileOf(const TexturePlan::Tile& tile, std::uint32_t slot);

class TextureManager {
public:
    struct Slot {
        std::int32_t refs = 0;
        std::int32_t width = 0; // the next free slot while free
        std::int32_t height = 0;
        float invWidth = 0;
        float invHeight = 0;
        std::int32_t format = 0;
    };

    TextureManager();
    virtual ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    virtual void ReleaseAll();

    // Makes the image's entry ready, creating and filling its textures when needed; the entry is
    // then the image's mTexEntry. False when the pixels could not be read this time.
    bool GetEntry(Quodle::Image* image);
    // On a loading thread: makes and fills the textures of an image whose decoded pixels wait
    // (Quodle::Image::Prefetch) and leaves them with the image, so that its first upload on the
    // thread that draws only takes them. Making textures writes memory never touched before,
    // which costs the frame that does it far more than the copy itself.
    // A render target (Quodle::Image::kRenderTarget) gets the textures its first scene draws into.
    void Prepare(Quodle::Image& image);
    void ReleaseImage(Quodle::Image* image);
    // True when the image's textures are this manager's, made on its device.
    bool Holds(const Quodle::Image& image) const { return image.mTexEntry && image.mTexEntry->mManager == this; }

    // A slot for a texture of this size; the device texture itself comes from CreateTexture.
    std::uint32_t AllocTexture(int width, int height);
    void AddRef(std::uint32_t slot);
    void ReleaseTexture(std::uint32_t slot);

    const Slot& SlotAt(std::uint32_t slot) const { return mSlots[slot - 1]; }
    int LiveTextures() const { return mLiveCount; }
    int FreeSlots() const { return mFreeCount; }

    TextureLimits mLimits;

    // Process-wide statistics: bytes of all live textures and of all tiles in use.
    static std::atomic<std::int64_t> sTextureBytes;
    static std::atomic<std::int64_t> sTileBytes;

protected:
    virtual void EnsureTextureIndex(std::uint32_t index) = 0;
    virtual void DestroyTexture(std::uint32_t index) = 0;
    virtual bool CreateTexture(std::uint32_t slot, int formatHint, std::uint32_t flags) = 0;
    virtual bool UploadTile(std::uint32_t slot, const TextureTile& tile, Quodle::Image* image,
        const Quodle::Image::LockHolder& pixels)
        = 0;

    // The device half of Prepare, on any thread: textures of the plan's sizes filled with its
    // tiles of the pixels; null when they cannot be made.
    virtual std::unique_ptr<Quodle::PreparedTextures> MakePrepared(
        const TexturePlan& plan, const Quodle::Image& image, const Quodle::Image::LockHolder& pixels);
    // The device half of Prepare for a render target, on any thread: textures of the plan's sizes
    // to draw into, every pixel written once; null when they cannot be made.
    virtual std::unique_ptr<Quodle::PreparedTextures> MakePreparedTarget(const TexturePlan& plan);
    // Puts prepared texture index into the slot in place of a new one; false when it cannot
    // (made for another device).
    virtual bool AdoptPrepared(std::uint32_t slot, Quodle::PreparedTextures& prepared, int index);

    // The image the device draws into now; it is never uploaded.
    virtual bool IsSceneTarget(const Quodle::Image*) const { return false; }

    Slot& MutableSlot(std::uint32_t slot) { return mSlots[slot - 1]; }

private:
    void ReleaseTiles(TextureEntry& entry);
    // True when every texture came filled from prepared (may be null).
    bool BuildTiles(TextureEntry& entry, Quodle::Image* image, std::uint32_t flags, int state,
        Quodle::PreparedTextures* prepared);

    std::vector<Slot> mSlots; // slot n is mSlots[n - 1]
    int mLiveCount = 0;
    int mFreeCount = 0;
    std::uint32_t mFreeHead = 0;
    Zeth::DLinked<TextureEntry> mEntries;
};

} // namespace vorn

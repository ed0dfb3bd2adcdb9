/*
 * Turns images into slots of device textures and keeps both in step. GetEntry compares an image's
 * size and flags with what its entry recorded; on a difference it drops the old tiles, lays out
 * new ones through TexturePlan and takes a slot for each planned texture. Tiles hold the
 * references on slots, so a texture goes back to the free list with its last tile. Prepare does
 * the costly part ahead and leaves the result with the image, where GetEntry picks it up if it
 * still matches. Creating, filling and destroying textures are virtual calls into the device.
 */
#include "vorn/render/TextureManager.h"

#include <algorithm>

namespace vorn {

std::atomic<std::int64_t> TextureManager::sTextureBytes { 0 };
std::atomic<std::int64_t> TextureManager::sTileBytes { 0 };

namespace {

constexpr std::size_t kInitialSlots = 64;

// Counts four bytes a pixel, whatever format the device uses. Widening the width first keeps the
// product out of int range limits.
std::int64_t BytesOf(int width, int height)
{
    return static_cast<std::int64_t>(width) * height * 4;
}

} // namespace

TextureTile TileOf(const TexturePlan::Tile& t, std::uint32_t slot)
{
    TextureTile tile;
    tile.slot = slot;
    tile.texX = static_cast<std::uint16_t>(t.texX);
    tile.texY = static_cast<std::uint16_t>(t.texY);
    tile.x = static_cast<std::uint16_t>(t.x);
    tile.y = static_cast<std::uint16_t>(t.y);
    tile.width = static_cast<std::uint16_t>(t.width);
    tile.height = static_cast<std::uint16_t>(t.height);
    return tile;
}

TextureManager::TextureManager()
{
    mSlots.reserve(kInitialSlots);
}

TextureManager::~TextureManager()
{
    // The device half is gone by now; it released every texture in its own destructor. What is
    // left are entries only, which must not stay reachable from their images.
    while (!mEntries.IsSelfLinked()) {
        TextureEntry* entry = mEntries.Next()->Owner();
        entry->Unlink();
        if (entry->mImage)
            entry->mImage->mTexEntry = nullptr;
        delete entry;
    }
}

// Every linked entry must have its image set: ReleaseImage finds the entry through the image, and
// its unlinking is what ends this loop.
void TextureManager::ReleaseAll()
{
    while (!mEntries.IsSelfLinked())
        ReleaseImage(mEntries.Next()->Owner()->mImage);
}

// Does nothing for null or for an image without an entry. The list and the image both let go of
// the entry before it is deleted.
void TextureManager::ReleaseImage(Quodle::Image* image)
{
    TextureEntry* entry = image ? image->mTexEntry : nullptr;
    if (!entry)
        return;
    entry->Unlink();
    ReleaseTiles(*entry);
    image->mTexEntry = nullptr;
    delete entry;
}

// Leaves the entry as if it never had tiles, ready for BuildTiles or deletion. Tiles of a strip
// layout share a slot, and each gives back its own reference.
void TextureManager::ReleaseTiles(TextureEntry& entry)
{
    for (const TextureTile& tile : entry.mTiles) {
        if (tile.slot == 0)
            continue;
        sTileBytes -= BytesOf(tile.width, tile.height);
        ReleaseTexture(tile.slot);
    }
    entry.mTiles.clear();
    entry.mLastColumn = -1;
    entry.mLastRow = -1;
}

// Appends to the entry's tiles, so they must have been released before. Prepared texture i is
// taken for planned texture i, which holds only while size, flags and limits are those it was made
// with. One texture that cannot be adopted makes the result false, and the caller then uploads all
// tiles.
bool TextureManager::BuildTiles(TextureEntry& entry, Quodle::Image* image, std::uint32_t flags, int state,
    Quodle::PreparedTextures* prepared)
{
    const TexturePlan plan = TexturePlan::Make(image->mWidth, image->mHeight, flags, mLimits);
    std::vector<std::uint32_t> slots;
    slots.reserve(plan.textures.size());
    bool filled = prepared != nullptr;
    for (std::size_t i = 0; i < plan.textures.size(); ++i) {
        const std::uint32_t slot = AllocTexture(plan.textures[i].width, plan.textures[i].height);
        if (!prepared || !AdoptPrepared(slot, *prepared, static_cast<int>(i))) {
            // A texture the device refused keeps its slot and draws nothing.
            CreateTexture(slot, state, image->mFlags);
            filled = false;
        }
        slots.push_back(slot);
    }
    entry.mLastColumn = plan.columns - 1;
    entry.mLastRow = plan.rows - 1;
    entry.mShiftX = plan.shiftX;
    entry.mShiftY = plan.shiftY;
    entry.mTiles.reserve(plan.tiles.size());
    for (const TexturePlan::Tile& t : plan.tiles) {
        TextureTile tile = TileOf(t, slots[static_cast<std::size_t>(t.texture)]);
        // AllocTexture hands out a slot with no references; they are counted per tile here. Four
        // strips in one texture give its slot four.
        AddRef(tile.slot);
        sTileBytes += BytesOf(tile.width, tile.height);
        entry.mTiles.push_back(tile);
    }
    return filled;
}

bool TextureManager::GetEntry(Quodle::Image* image)
{
    TextureEntry* entry = image->mTexEntry;
    if (!entry) {
        entry = new TextureEntry;
        entry->mImage = image;
        entry->mManager = this;
        entry->LinkBefore(&mEntries);
        image->mTexEntry = entry;
    } else if (entry->mState != TextureEntry::kNone && entry->mWidth == image->mWidth
        && entry->mHeight == image->mHeight && entry->mFlags == image->mFlags) {
        // The entry's flags are stored without kBitsChanged, so an image that carries the bit
        // fails this comparison and goes on to the upload.
        return true;
    }

    const std::uint32_t flags = image->mFlags & ~Quodle::Image::kBitsChanged;
    bool filled = false;
    const bool renderTarget = IsSceneTarget(image) || (flags & Quodle::Image::kRenderTarget);
    // Changed pixels alone do not get in here: the textures stay, filled stays false and the tiles
    // are uploaded again.
    if (entry->mState == TextureEntry::kNone || entry->mWidth != image->mWidth
        || entry->mHeight != image->mHeight || entry->mFlags != flags) {
        ReleaseTiles(*entry);
        const int state = (flags & Quodle::Image::kVideo) ? TextureEntry::kReadyVideo : TextureEntry::kReady;
        entry->mState = state;
        entry->mFlags = flags;
        // Textures made ahead follow the plan of the image's flags, which a picture drawn into
        // without being a render target does not.
        std::unique_ptr<Quodle::PreparedTextures> prepared;
        if (!renderTarget || (flags & Quodle::Image::kRenderTarget)) {
            prepared = image->TakePreparedTextures();
            // The image may have changed since the loading thread worked; textures of another size
            // or other flags would not fit the plan made below.
            if (prepared
                && (prepared->width != image->mWidth || prepared->height != image->mHeight
                    || prepared->flags != flags))
                prepared.reset();
        }
        // kExactSize rules out strips, so a picture that is drawn into never shares one texture
        // among several tiles.
        filled = BuildTiles(
            *entry, image, renderTarget ? flags | TexturePlan::kExactSize : flags, state, prepared.get());
    }

    if (!renderTarget && !filled) {
        Quodle::Image::LockHolder pixels;
        // Returning here leaves kBitsChanged set, so an image whose pixels changed tries again at
        // the next call.
        if (!image->LockBits(pixels, Quodle::Image::PFxRGBA))
            return false;
        for (const TextureTile& tile : entry->mTiles)
            if (tile.slot != 0)
                UploadTile(tile.slot, tile, image, pixels);
        image->UnlockBits(pixels);
    }

    entry->mWidth = image->mWidth;
    entry->mHeight = image->mHeight;
    entry->mFlags = flags;
    image->mFlags &= ~Quodle::Image::kBitsChanged;
    entry->mState = TextureEntry::kReady;
    return true;
}

// Masks the flags just as GetEntry does, since GetEntry compares them with those stamped on the
// result.
void TextureManager::Prepare(Quodle::Image& image)
{
    const std::uint32_t flags = image.mFlags & ~Quodle::Image::kBitsChanged;
    if (flags & Quodle::Image::kVideo)
        return;
    // Stamps the textures with the size and flags they were planned for; null passes through.
    const auto made = [&](std::unique_ptr<Quodle::PreparedTextures> textures) {
        if (textures) {
            textures->width = image.mWidth;
            textures->height = image.mHeight;
            textures->flags = flags;
        }
        return textures;
    };
    if (flags & Quodle::Image::kRenderTarget) {
        // No pixels to fill it with: the target's textures are only made, to be drawn into.
        image.KeepPreparedTextures(made(MakePreparedTarget(
            TexturePlan::Make(image.mWidth, image.mHeight, flags | TexturePlan::kExactSize, mLimits))));
        return;
    }
    image.PrepareTextures([&](const Quodle::Image::LockHolder& pixels) {
        return made(
            MakePrepared(TexturePlan::Make(image.mWidth, image.mHeight, flags, mLimits), image, pixels));
    });
}

std::unique_ptr<Quodle::PreparedTextures> TextureManager::MakePrepared(
    const TexturePlan&, const Quodle::Image&, const Quodle::Image::LockHolder&)
{
    return nullptr;
}

std::unique_ptr<Quodle::PreparedTextures> TextureManager::MakePreparedTarget(const TexturePlan&)
{
    return nullptr;
}

// Refusing makes BuildTiles create the texture itself and report that an upload is needed.
bool TextureManager::AdoptPrepared(std::uint32_t, Quodle::PreparedTextures&, int)
{
    return false;
}

// Slots count from 1, as 0 means none and also ends the free list. A freed slot is reused before
// the table grows.
std::uint32_t TextureManager::AllocTexture(int width, int height)
{
    std::uint32_t slot = mFreeHead;
    if (slot != 0) {
        // A free slot keeps the next free one in width: with head 5 and width 3 in slot 5, slot 5
        // is handed out and 3 becomes the head.
        mFreeHead = static_cast<std::uint32_t>(mSlots[slot - 1].width);
        --mFreeCount;
    } else {
        // Grows by about five eighths, from 64 to 105 slots at first.
        if (mSlots.size() == mSlots.capacity())
            mSlots.reserve(std::max(mSlots.size() + 1, mSlots.capacity() * 13 / 8 + 1));
        mSlots.emplace_back();
        slot = static_cast<std::uint32_t>(mSlots.size());
        EnsureTextureIndex(slot - 1);
    }
    Slot& record = mSlots[slot - 1];
    record = Slot();
    record.width = width;
    record.height = height;
    record.invWidth = 1.0f / static_cast<float>(width);
    record.invHeight = 1.0f / static_cast<float>(height);
    ++mLiveCount;
    sTextureBytes += BytesOf(width, height);
    return slot;
}

void TextureManager::AddRef(std::uint32_t slot)
{
    ++mSlots[slot - 1].refs;
}

// Each call must match one AddRef.
void TextureManager::ReleaseTexture(std::uint32_t slot)
{
    Slot& record = mSlots[slot - 1];
    if (--record.refs > 0)
        return;
    DestroyTexture(slot - 1);
    // The bytes have to be taken off before width is overwritten with the free-list link.
    sTextureBytes -= BytesOf(record.width, record.height);
    record.width = static_cast<std::int32_t>(mFreeHead);
    mFreeHead = slot;
    ++mFreeCount;
    --mLiveCount;
}

} // namespace vorn

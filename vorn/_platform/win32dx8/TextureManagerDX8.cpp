/*
 * Keeps one Direct3D 8 texture per slot and fills it from image pixels, either at once on the
 * current device or ahead of time on a loading thread. The direct path is CreateTexture, which
 * makes the slot's texture, then UploadTile, which copies a tile in. The prepared path builds a
 * PreparedDX8 that holds textures and a device reference and touches no slot; AdoptPrepared later
 * moves one texture at a time into its slot. Both paths copy pixels through FillTile. Slots count
 * from 1, while mTextures, EnsureTextureIndex and DestroyTexture count from 0, hence the slot - 1
 * throughout.
 */
#include "vorn/_platform/win32dx8/TextureManagerDX8.h"

#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/core/Debug.h"

#include <algorithm>
#include <cstring>

namespace Quodle {

namespace {

// The slot's format word: 4 is A8R8G8B8, the one format whose rows the upload writes.
constexpr std::int32_t kFormatARGB = 4;
// Upper bound on either side of a texture, whatever more the device offers.
constexpr int kLargestTexture = 1024;

// Textures made on a loading thread, with the device that made them.
class PreparedDX8 : public PreparedTextures {
public:
    // Releases what was not adopted, then the device reference. An object dropped half built or
    // after a refused adoption therefore leaks nothing.
    ~PreparedDX8() override
    {
        for (IDirect3DTexture8* texture : textures)
            if (texture)
                texture->Release();
        if (device)
            device->Release();
    }

    // Counted reference, released by the destructor. As it keeps the old device object alive, a
    // new device cannot appear at the same address, so AdoptPrepared can tell them apart by
    // pointer.
    IDirect3DDevice8* device = nullptr;
    std::vector<IDirect3DTexture8*> textures; // null once adopted
};

// Copies the tile's pixels into its place in the texture, which stays locked on success. One
// more column and row, copies of the last, keep bilinear filtering at the tile's edge from
// reading whatever lies beyond it.
bool FillTile(IDirect3DTexture8& texture, const vorn::TexturePlan::Size& size, const vorn::TextureTile& tile,
    const Image& image, const Image::LockHolder& pixels)
{
    D3DLOCKED_RECT locked {};
    if (FAILED(texture.LockRect(0, &locked, nullptr, 0)))
        return false;
    // The last tile of a row or column may reach past the image, so the copy is cut to what the
    // image has. For an image 300 wide and a tile at x 256 of width 256, min(44, 256) copies 44
    // pixels.
    const int width = std::min(image.mWidth - tile.x, static_cast<int>(tile.width));
    const int height = std::min(image.mHeight - tile.y, static_cast<int>(tile.height));
    // The extra column or row exists only where the texture has room past the copied pixels: 44
    // pixels at texX 0 in a texture 64 wide get a 45th, 64 pixels get none.
    const bool extraColumn = width < size.width - tile.texX;
    const bool extraRow = height < size.height - tile.texY;
    auto* base = static_cast<std::uint8_t*>(locked.pBits);
    const auto rowAt = [&](int y) {
        // locked.Pitch counts bytes, so the row is found on a byte pointer before the cast;
        // pixels.pitch below counts 32-bit pixels.
        return reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * locked.Pitch)
            + tile.texX;
    };
    for (int y = 0; y < height && width > 0; ++y) {
        const std::uint32_t* source
            = pixels.bits + static_cast<std::ptrdiff_t>(tile.y + y) * pixels.pitch + tile.x;
        std::uint32_t* row = rowAt(tile.texY + y);
        std::memcpy(row, source, static_cast<std::size_t>(width) * 4);
        if (extraColumn)
            row[width] = row[width - 1];
    }
    // Runs after the loop so that the row it copies already has its extra column; taking that
    // pixel along fills the corner too.
    if (extraRow && height > 0 && width > 0)
        std::memcpy(rowAt(tile.texY + height), rowAt(tile.texY + height - 1),
            static_cast<std::size_t>(width + (extraColumn ? 1 : 0)) * 4);
    return true;
}

// Textures of the plan's sizes made on the current device, for pictures (managed) or to draw into
// (render targets); null when the device is gone or refuses one.
std::unique_ptr<PreparedDX8> MakeTextures(
    D3DInterface& device, const vorn::TexturePlan& plan, bool renderTarget)
{
    // The object owns each texture from the moment it is pushed, so any early return releases
    // those already made: if the third creation fails, the first two go with it.
    auto prepared = std::make_unique<PreparedDX8>();
    prepared->device = device.AcquireDevice();
    if (!prepared->device)
        return nullptr;
    for (const vorn::TexturePlan::Size& size : plan.textures) {
        IDirect3DTexture8* texture = nullptr;
        // Direct3D allows render targets only in the default pool, which is lost with the device.
        // Managed textures keep a system memory copy that the runtime restores.
        if (FAILED(prepared->device->CreateTexture(static_cast<UINT>(size.width),
                static_cast<UINT>(size.height), 1, renderTarget ? D3DUSAGE_RENDERTARGET : 0, D3DFMT_A8R8G8B8,
                renderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &texture)))
            return nullptr;
        prepared->textures.push_back(texture);
    }
    return prepared;
}

} // namespace

TextureManagerDX8::TextureManagerDX8(D3DInterface& device)
    : mDevice(device)
{
}

TextureManagerDX8::~TextureManagerDX8()
{
    // Runs here and not only in the base, because virtual calls made from a base destructor no
    // longer reach this class's overrides. The loop after it releases whatever is still in
    // mTextures.
    ReleaseAll();
    for (IDirect3DTexture8* texture : mTextures)
        if (texture)
            texture->Release();
}

bool TextureManagerDX8::ReadCaps(IDirect3D8& d3d)
{
    D3DCAPS8 caps {};
    if (FAILED(d3d.GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
        VORN_LOG("\n !! Can't get device caps");
        return false;
    }
    mLimits.powerOfTwo = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    mLimits.maxWidth = static_cast<int>(caps.MaxTextureWidth);
    mLimits.maxHeight = static_cast<int>(caps.MaxTextureHeight);
    mLimits.maxAspectRatio = static_cast<int>(caps.MaxTextureAspectRatio);
    // A device that reports no maximum width gets fixed 64 by 64 square textures: minimum and
    // maximum are equal and the aspect ratio is 1.
    if (mLimits.maxWidth == 0) {
        mLimits.maxWidth = mLimits.maxHeight = 64;
        mLimits.minWidth = mLimits.minHeight = 64;
        mLimits.maxAspectRatio = 1;
    }
    // Clamps follow the fallback, so they hold for both cases: a reported 4096 becomes 1024, and a
    // minimum below 1 becomes 1.
    mLimits.maxWidth = std::min(mLimits.maxWidth, kLargestTexture);
    mLimits.maxHeight = std::min(mLimits.maxHeight, kLargestTexture);
    mLimits.minWidth = std::max(mLimits.minWidth, 1);
    mLimits.minHeight = std::max(mLimits.minHeight, 1);
    // Zero stands for no aspect limit. With sides from 1 to 1024 no ratio can exceed 1024, so that
    // value restricts nothing and spares the users of the limit a special case.
    if (mLimits.maxAspectRatio == 0)
        mLimits.maxAspectRatio = kLargestTexture;
    VORN_LOG("\n gMaxTextureWidth = " << mLimits.maxWidth << "\n gMaxTextureHeight = " << mLimits.maxHeight
                                      << "\n gMinTextureWidth = " << mLimits.minWidth
                                      << "\n gMinTextureHeight = " << mLimits.minHeight
                                      << "\n gTextureSizeMustBePow2 = " << mLimits.powerOfTwo
                                      << "\n gMaxTextureAspectRatio = " << mLimits.maxAspectRatio);
    return true;
}

void TextureManagerDX8::EnsureTextureIndex(std::uint32_t index)
{
    // Only grows, with null entries, so existing textures keep their index.
    if (mTextures.size() < index + 1)
        mTextures.resize(index + 1, nullptr);
}

void TextureManagerDX8::DestroyTexture(std::uint32_t index)
{
    if (index < mTextures.size() && mTextures[index]) {
        mTextures[index]->Release();
        mTextures[index] = nullptr;
    }
}

// Every texture is A8R8G8B8: the upload copies 32-bit pixels row by row, so a texture of any
// other layout (24-bit, packed YUV) would receive rows of the wrong width. Video frames arrive as
// 32-bit pixels like every other image.
bool TextureManagerDX8::CreateTexture(std::uint32_t slot, int, std::uint32_t flags)
{
    IDirect3DDevice8* device = mDevice.Device();
    if (!device)
        return false;
    // The device holds a reference to a bound texture. Unbinding stage 0 first lets the Release in
    // DestroyTexture really free the slot's old texture if it was the one bound.
    mDevice.Check(device->SetTexture(0, nullptr), "SetTexture NULL");
    Slot& record = MutableSlot(slot);
    const UINT width = static_cast<UINT>(record.width);
    const UINT height = static_cast<UINT>(record.height);
    IDirect3DTexture8* texture = nullptr;
    bool created;
    if (flags & Image::kRenderTarget) {
        created = mDevice.Check(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET,
                                    D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
            "Can't create render target texture");
    } else {
        created = mDevice.Check(
            device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            "Can't create texture");
    }
    if (!created)
        return false;
    // The old texture goes only once the new one exists, so a failed creation leaves the slot as
    // it was. mTextures must already reach this index; nothing here grows it.
    DestroyTexture(slot - 1);
    mTextures[slot - 1] = texture;
    record.format = kFormatARGB;
    return true;
}

bool TextureManagerDX8::UploadTile(
    std::uint32_t slot, const vorn::TextureTile& tile, Image* image, const Image::LockHolder& pixels)
{
    IDirect3DTexture8* texture = Texture(slot);
    if (!texture)
        return true;
    const Slot& record = SlotAt(slot);
    if (!FillTile(*texture, { record.width, record.height }, tile, *image, pixels))
        return true;
    // Ends the lock that FillTile leaves open on success.
    return mDevice.Check(texture->UnlockRect(0), "Texture Unlock");
}

std::unique_ptr<PreparedTextures> TextureManagerDX8::MakePrepared(
    const vorn::TexturePlan& plan, const Image& image, const Image::LockHolder& pixels)
{
    // Works only on textures of its own, without reading or changing mTextures or the slots.
    // Failures give null and bypass Check, so they leave no last error text.
    std::unique_ptr<PreparedDX8> prepared = MakeTextures(mDevice, plan, false);
    if (!prepared)
        return nullptr;
    for (const vorn::TexturePlan::Tile& tile : plan.tiles) {
        IDirect3DTexture8& texture = *prepared->textures[static_cast<std::size_t>(tile.texture)];
        // The order of the test matters: UnlockRect runs only after FillTile has succeeded and
        // left the texture locked. A texture shared by several tiles is locked and unlocked once
        // for each.
        if (!FillTile(texture, plan.textures[static_cast<std::size_t>(tile.texture)], vorn::TileOf(tile, 0),
                image, pixels)
            || FAILED(texture.UnlockRect(0)))
            return nullptr;
    }
    return prepared;
}

std::unique_ptr<PreparedTextures> TextureManagerDX8::MakePreparedTarget(const vorn::TexturePlan& plan)
{
    std::unique_ptr<PreparedDX8> prepared = MakeTextures(mDevice, plan, true);
    if (!prepared)
        return nullptr;
    // New memory costs its first writes, paid here rather than by the scene that draws into it.
    for (std::size_t i = 0; i < plan.textures.size(); ++i) {
        IDirect3DTexture8& texture = *prepared->textures[i];
        D3DLOCKED_RECT locked {};
        if (FAILED(texture.LockRect(0, &locked, nullptr, 0)))
            return nullptr;
        auto* base = static_cast<std::uint8_t*>(locked.pBits);
        for (int y = 0; y < plan.textures[i].height; ++y)
            std::memset(base + static_cast<std::ptrdiff_t>(y) * locked.Pitch, 0,
                static_cast<std::size_t>(plan.textures[i].width) * 4);
        if (FAILED(texture.UnlockRect(0)))
            return nullptr;
    }
    return prepared;
}

bool TextureManagerDX8::AdoptPrepared(std::uint32_t slot, PreparedTextures& prepared, int index)
{
    auto& made = static_cast<PreparedDX8&>(prepared);
    IDirect3DTexture8*& texture = made.textures[static_cast<std::size_t>(index)];
    // Textures of a device since replaced cannot be used on the present one. On false the texture
    // stays with prepared, whose destructor releases it; an entry already adopted is null and also
    // gives false.
    if (made.device != mDevice.Device() || !texture)
        return false;
    DestroyTexture(slot - 1);
    mTextures[slot - 1] = texture;
    // Ownership has moved to mTextures. Without the null the destructor of prepared would release
    // a texture the slot still uses.
    texture = nullptr;
    MutableSlot(slot).format = kFormatARGB;
    return true;
}

bool TextureManagerDX8::IsSceneTarget(const Image* image) const
{
    // A target counts only while a scene is open.
    return mDevice.InScene() && mDevice.SceneTarget() == image;
}

} // namespace Quodle

#pragma once

// The device half of the texture manager: one Direct3D texture per texture slot.

#include "compat/d3d8/D3D8.h"
#include "vorn/render/TextureManager.h"

#include <vector>

namespace Quodle {

class D3DInterface;

class TextureManagerDX8 : public vorn::TextureManager {
public:
    explicit TextureManagerDX8(D3DInterface& device);
    ~TextureManagerDX8() override;

    // Reads the texture limits from the capabilities of adapter 0; false when they cannot be had.
    bool ReadCaps(IDirect3D8& d3d);

    IDirect3DTexture8* Texture(std::uint32_t slot) const
    {
        return slot != 0 && slot <= mTextures.size() ? mTextures[slot - 1] : nullptr;
    }

protected:
    void EnsureTextureIndex(std::uint32_t index) override;
    void DestroyTexture(std::uint32_t index) override;
    bool CreateTexture(std::uint32_t slot, int formatHint, std::uint32_t flags) override;
    bool UploadTile(std::uint32_t slot, const vorn::TextureTile& tile, Image* image,
        const Image::LockHolder& pixels) override;
    bool IsSceneTarget(const Image* image) const override;
    std::unique_ptr<PreparedTextures> MakePrepared(
        const vorn::TexturePlan& plan, const Image& image, const Image::LockHolder& pixels) override;
    std::unique_ptr<PreparedTextures> MakePreparedTarget(const vorn::TexturePlan& plan) override;
    bool AdoptPrepared(std::uint32_t slot, PreparedTextures& prepared, int index) override;

private:
    D3DInterface& mDevice;
    std::vector<IDirect3DTexture8*> mTextures; // by slot - 1
};

} // namespace Quodle

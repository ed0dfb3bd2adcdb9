#include "render/RenderDeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "vorn/_platform/win32dx8/TextureManagerDX8.h"

#include <thread>

namespace render_test {

namespace {

class TextureManagerTest : public RenderDeviceTest {
protected:
    // A device that takes textures of power-of-two sizes only, as much hardware does: the manager
    // pads and cuts pictures for it.
    void MakePowerOfTwoDevice()
    {
        compat::d3d8::Adapter().powerOfTwoTextures = true;
        MakeDevice();
    }
};

// A distinct colour per pixel.
std::uint32_t Pattern(int x, int y)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(x) << 8) | static_cast<std::uint32_t>(y);
}

struct TexturePixels {
    IDirect3DTexture8* texture;
    D3DLOCKED_RECT locked {};
    explicit TexturePixels(IDirect3DTexture8* t)
        : texture(t)
    {
        texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    }
    ~TexturePixels() { texture->UnlockRect(0); }
    std::uint32_t At(int x, int y) const
    {
        return reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
    }
};

TEST_F(TextureManagerTest, LastColumnAndRowAreRepeatedIntoThePadding)
{
    MakePowerOfTwoDevice();
    ImagePtr image = MakeImage(100, 100, Pattern);
    vorn::TextureManager& manager = mRender->Textures();
    ASSERT_TRUE(manager.GetEntry(image.get()));
    const vorn::TextureEntry* entry = image->mTexEntry;
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->IsSingleTexture());
    const std::uint32_t slot = entry->mTiles[0].slot;
    EXPECT_EQ(manager.SlotAt(slot).width, 128);
    EXPECT_EQ(manager.SlotAt(slot).height, 128);
    EXPECT_EQ(manager.SlotAt(slot).format, 4);
    EXPECT_EQ(image->mFlags & Quodle::Image::kBitsChanged, 0u);

    TexturePixels pixels(mRender->DeviceTextures().Texture(slot));
    EXPECT_EQ(pixels.At(0, 0), Pattern(0, 0));
    EXPECT_EQ(pixels.At(99, 42), Pattern(99, 42));
    EXPECT_EQ(pixels.At(100, 42), Pattern(99, 42));
    EXPECT_EQ(pixels.At(42, 100), Pattern(42, 99));
    EXPECT_EQ(pixels.At(100, 100), Pattern(99, 99));
    EXPECT_EQ(pixels.At(101, 42), 0u);
    EXPECT_EQ(pixels.At(42, 101), 0u);
}

TEST_F(TextureManagerTest, ScreenSizedImageUploadsTwoRows)
{
    MakePowerOfTwoDevice();
    ImagePtr image = MakeImage(1024, 768, Pattern);
    vorn::TextureManager& manager = mRender->Textures();
    ASSERT_TRUE(manager.GetEntry(image.get()));
    const vorn::TextureEntry* entry = image->mTexEntry;
    ASSERT_EQ(entry->mTiles.size(), 2u);
    EXPECT_EQ(manager.SlotAt(entry->mTiles[0].slot).height, 512);
    EXPECT_EQ(manager.SlotAt(entry->mTiles[1].slot).height, 256);
    TexturePixels second(mRender->DeviceTextures().Texture(entry->mTiles[1].slot));
    EXPECT_EQ(second.At(1000, 0), Pattern(1000, 512));
    EXPECT_EQ(second.At(3, 255), Pattern(3, 767));
}

TEST_F(TextureManagerTest, ReleasingAnImageFreesItsSlotsAndBytes)
{
    MakePowerOfTwoDevice();
    vorn::TextureManager& manager = mRender->Textures();
    const std::int64_t textureBytes = vorn::TextureManager::sTextureBytes;
    const std::int64_t tileBytes = vorn::TextureManager::sTileBytes;
    ImagePtr image = MakeImage(1024, 768, Pattern);
    ASSERT_TRUE(manager.GetEntry(image.get()));
    EXPECT_EQ(manager.LiveTextures(), 2);
    EXPECT_EQ(vorn::TextureManager::sTextureBytes - textureBytes, 1024 * 768 * 4);
    EXPECT_EQ(vorn::TextureManager::sTileBytes - tileBytes, 1024 * 768 * 4);

    const std::uint32_t firstSlot = image->mTexEntry->mTiles[0].slot;
    image.reset(); // the render hears of the destruction
    EXPECT_EQ(manager.LiveTextures(), 0);
    EXPECT_EQ(manager.FreeSlots(), 2);
    EXPECT_EQ(vorn::TextureManager::sTextureBytes, textureBytes);
    EXPECT_EQ(vorn::TextureManager::sTileBytes, tileBytes);

    ImagePtr next = MakeImage(8, 8, Pattern);
    ASSERT_TRUE(manager.GetEntry(next.get()));
    EXPECT_EQ(manager.FreeSlots(), 1);
    EXPECT_NE(next->mTexEntry->mTiles[0].slot, 0u);
    EXPECT_TRUE(
        next->mTexEntry->mTiles[0].slot == firstSlot || next->mTexEntry->mTiles[0].slot == firstSlot + 1);
}

// The device takes textures of any size: a picture lies in textures of its own size, cut only
// where it is larger than the largest texture, and is drawn back unchanged.
TEST_F(TextureManagerTest, PicturesLieInTexturesOfTheirOwnSize)
{
    MakeDevice(800, 600);
    const auto pixel = [](int x, int y) {
        return 0xFF000000u | static_cast<std::uint32_t>(x) << 12 | static_cast<std::uint32_t>(y);
    };
    struct Case {
        int width;
        int height;
        std::vector<std::pair<int, int>> textures;
    };
    const Case cases[] = { { 100, 100, { { 100, 100 } } }, { 800, 600, { { 800, 600 } } },
        { 1920, 1080, { { 1024, 1024 }, { 896, 1024 }, { 1024, 56 }, { 896, 56 } } } };
    vorn::TextureManager& manager = mRender->Textures();
    for (const Case& c : cases) {
        ImagePtr image = MakeImage(c.width, c.height, pixel);
        ASSERT_TRUE(manager.GetEntry(image.get()));
        const vorn::TextureEntry& entry = *image->mTexEntry;
        ASSERT_EQ(entry.mTiles.size(), c.textures.size()) << c.width;
        for (std::size_t i = 0; i < c.textures.size(); ++i) {
            const vorn::TextureTile& tile = entry.mTiles[i];
            EXPECT_EQ(manager.SlotAt(tile.slot).width, c.textures[i].first) << c.width << " tile " << i;
            EXPECT_EQ(manager.SlotAt(tile.slot).height, c.textures[i].second) << c.width << " tile " << i;
            TexturePixels texels(mRender->DeviceTextures().Texture(tile.slot));
            EXPECT_EQ(texels.At(tile.width - 1, tile.height - 1),
                pixel(tile.x + tile.width - 1, tile.y + tile.height - 1));
        }
        if (c.width != 800)
            continue;
        ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
        mRender->DrawImageAt(image.get(), 0, 0, { 0, 0, c.width, c.height });
        mRender->EndScene(nullptr);
        const Picture frame = LastFrame();
        ASSERT_EQ(frame.width, c.width);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(frame.At(x, y), pixel(x, y)) << x << "," << y;
    }
}

// A picture larger than the largest texture is drawn from its textures side by side, whole and in
// parts that cross its seams, under and over other draws; in frames paced by the display and in
// frames drawn back to back on a target too large to stay in the caches, the two ways the device
// holds its copies back until a row is written across the textures.
TEST_F(TextureManagerTest, APictureLargerThanATextureIsDrawnAcrossItsSeams)
{
    constexpr int kWidth = 1400;
    constexpr int kHeight = 1040;
    constexpr int kPictureWidth = 1300; // two columns of textures, 1024 and 276 wide
    constexpr int kPictureHeight = 1030; // two rows, 1024 and 6 high
    const auto texel = [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x) << 11 | y; };
    constexpr std::uint32_t kSprite = 0xFF00FF00u;
    struct Draw {
        bool sprite;
        vorn::Render::Rect source;
        int x;
        int y;
    };
    const Draw draws[] = {
        { false, { 0, 0, kPictureWidth, kPictureHeight }, 37, 3 },
        { false, { 700, 900, 600, 130 }, 0, 400 }, // over the one before, across both seams
        { true, { 0, 0, 20, 20 }, 1050, 450 }, // over a seam
        { false, { 1000, 0, 100, 1030 }, 1200, 0 }, // over the sprite's column, both textures narrow
    };
    for (const bool paced : { false, true }) {
        SCOPED_TRACE(paced ? "paced frames" : "frames back to back");
        MakeDevice(kWidth, kHeight);
        compat::d3d8::Adapter().waitForVSync = paced;
        ImagePtr picture = MakeImage(kPictureWidth, kPictureHeight, texel);
        ImagePtr sprite = MakeImage(20, 20, [](int, int) { return kSprite; });
        std::vector<std::uint32_t> expected(static_cast<std::size_t>(kWidth) * kHeight, 0xFF000000u);
        ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
        for (const Draw& d : draws) {
            mRender->DrawImageAt(d.sprite ? sprite.get() : picture.get(), d.x, d.y, d.source);
            for (int y = 0; y < d.source.mHeight; ++y)
                for (int x = 0; x < d.source.mWidth; ++x)
                    expected[static_cast<std::size_t>(d.y + y) * kWidth + d.x + x]
                        = d.sprite ? kSprite : texel(d.source.mX + x, d.source.mY + y);
        }
        mRender->EndScene(nullptr);
        ASSERT_EQ(picture->mTexEntry->mTiles.size(), 4u);
        const Picture frame = LastFrame();
        ASSERT_EQ(frame.width, kWidth);
        ASSERT_EQ(frame.height, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(frame.At(x, y) & 0xFFFFFFu,
                    expected[static_cast<std::size_t>(y) * kWidth + x] & 0xFFFFFFu)
                    << x << "," << y;
    }
}

TEST_F(TextureManagerTest, ChangedPixelsUploadAgainAndChangedFlagsRebuild)
{
    MakeDevice();
    vorn::TextureManager& manager = mRender->Textures();
    ImagePtr image = MakeImage(8, 8, Pattern);
    ASSERT_TRUE(manager.GetEntry(image.get()));
    const std::uint32_t slot = image->mTexEntry->mTiles[0].slot;

    static_cast<std::uint32_t*>(image->GetBits(false))[0] = 0xFF123456u;
    ASSERT_TRUE(manager.GetEntry(image.get()));
    EXPECT_EQ(image->mTexEntry->mTiles[0].slot, slot);
    EXPECT_EQ(TexturePixels(mRender->DeviceTextures().Texture(slot)).At(0, 0), 0xFF123456u);

    image->mFlags |= Quodle::Image::kCelBorder;
    const int live = manager.LiveTextures();
    ASSERT_TRUE(manager.GetEntry(image.get()));
    EXPECT_EQ(manager.LiveTextures(), live);
    EXPECT_EQ(manager.FreeSlots(), 0); // the old slot was freed and taken again
    EXPECT_EQ(image->mTexEntry->mFlags, Quodle::Image::kCelBorder);

    // Video frames are 32-bit pixels like any other image.
    image->mFlags |= Quodle::Image::kVideo;
    ASSERT_TRUE(manager.GetEntry(image.get()));
    const std::uint32_t videoSlot = image->mTexEntry->mTiles[0].slot;
    EXPECT_EQ(manager.SlotAt(videoSlot).format, 4);
    EXPECT_EQ(TexturePixels(mRender->DeviceTextures().Texture(videoSlot)).At(0, 0), 0xFF123456u);
}

TEST_F(TextureManagerTest, InvalidationFromAnotherThreadWaitsForTheNextScene)
{
    MakeDevice();
    ImagePtr image = MakeImage(8, 8, Pattern);
    ASSERT_TRUE(mRender->Textures().GetEntry(image.get()));
    std::thread loader([&] { image->Invalidate(); });
    loader.join();
    EXPECT_NE(image->mTexEntry, nullptr);
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    EXPECT_EQ(image->mTexEntry, nullptr);
    mRender->EndScene(nullptr);

    // On the drawing thread the texture goes at once.
    ASSERT_TRUE(mRender->Textures().GetEntry(image.get()));
    image->Invalidate();
    EXPECT_EQ(image->mTexEntry, nullptr);

    // An image invalidated elsewhere and destroyed before the next scene is forgotten.
    ImagePtr doomed = MakeImage(8, 8, Pattern);
    ASSERT_TRUE(mRender->Textures().GetEntry(doomed.get()));
    std::thread other([&] { doomed->Invalidate(); });
    other.join();
    doomed.reset();
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->EndScene(nullptr);
}

} // namespace

} // namespace render_test

#pragma once

// The manifest's "Image" records.

#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

namespace Quodle {

class ResourceManager::ImageRes : public ResourceManager::BaseRes {
public:
    // Texture format flags set on the loaded image.
    enum : std::uint32_t { kMinSubdivide = 2, kA4R4G4B4 = 8, kA8R8G8B8 = 16 };

    ImageRes()
        : BaseRes(kImageType)
    {
    }
    bool Parse(ParseContext& context) override;
    bool Load(LoadingCursor& cursor) override;
    void Unload() override { mImage = nullptr; }
    void GetValue(boost::any& value) const override { value = mImage; }

    // The draw mode named by a "blend" value: add 1, addinvsrc 2, mul 3, mulinvsrc 4, mulinvdst 5,
    // anything else 0.
    static int DrawModeOf(const nstd::string& name);
    // The animation kind named by an "anim" value: none 0, once 1, pingpong 2, loop 3; -1 otherwise.
    static int AnimKindOf(const nstd::string& name);

    bool mPalletize = true;
    bool mNoAlpha = false;
    bool mGrayscale = false;
    std::uint32_t mTextureFlags = 0;
    nstd::string mAlphaImage;
    std::uint32_t mAlphaColor = 0xFFFFFF;
    nstd::string mVariant;
    nstd::string mAlphaGrid;
    int mRows = 1;
    int mCols = 1;
    int mDrawMode = 0;
    Image::AnimInfo mAnimInfo;
    boost::intrusive_ptr<Image> mImage;
};

} // namespace Quodle

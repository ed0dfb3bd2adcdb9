#pragma once

// The manifest's "Font" records: bitmap fonts from descriptors, or copies of another record's font
// with their own spacing.

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

#include <optional>

namespace Quodle {

class ResourceManager::FontRes : public ResourceManager::BaseRes {
public:
    FontRes()
        : BaseRes(kFontType)
    {
    }
    bool Parse(ParseContext& context) override;
    // A system font ("!sys:") or an image font ("image") loads as no font, without an error.
    bool Load(LoadingCursor& cursor) override;
    void Unload() override { mFont = nullptr; }
    void GetValue(boost::any& value) const override { value = mFont; }

    bool mUtf8 = false;
    nstd::string mImage;
    bool mSysFont = false;
    int mSize = 0;
    bool mBold = false;
    bool mItalic = false;
    bool mShadow = false;
    bool mUnderline = false;
    std::optional<int> mLineSpacing;
    std::optional<int> mCharSpacing;
    std::optional<int> mVertPadding;
    std::optional<int> mVertOffset;
    FontPtr mFont;
};

} // namespace Quodle

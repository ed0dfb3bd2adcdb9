#pragma once

// The "Font" entries of resource sections.

#include "vorn/_quodle/font/Font.h"
#include "vorn/_zeth/serial/VfsResIO.h"

namespace VFS {

class FontRes : public BaseRes {
public:
    bool Serialize(IOArchive& archive) override;
    // A system font or a font with tags is reported and loads as no font.
    bool Load(const ResLocation& location, ResMap* fallback) override;
    bool IsLoaded() const override { return mFont != nullptr; }
    void GetValue(boost::any& value) const override { value = mFont; }

    nstd::string mImage;
    nstd::string mTags;
    bool mSysFont = false;
    int mSize = 14;
    bool mBold = false;
    bool mItalic = false;
    bool mShadow = false;
    bool mUnderline = false;
    bool mUtf8 = false;
    Quodle::FontPtr mFont;
};

} // namespace VFS

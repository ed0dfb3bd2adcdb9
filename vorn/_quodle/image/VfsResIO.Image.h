/*
 * Keeps the settings of one image entry beside the picture they are applied to.
 */
#pragma once

// The "Image" entries of resource sections.

#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/serial/VfsResIO.h"

namespace VFS {

class ImageRes : public BaseRes {
public:
    bool Serialize(IOArchive& archive) override;
    bool Load(const ResLocation& location, ResMap* fallback) override;
    bool IsLoaded() const override { return mImage != nullptr; }
    void GetValue(boost::any& value) const override { value = mImage; }

    nstd::string mAlphaImage;
    std::uint32_t mAlphaColor = 0xFFFFFF;
    unsigned short mRows = 1;
    unsigned short mCols = 1;
    // The blend's number, 0 to 5, plus 8 when the colour operation is "add".
    int mDrawMode = 0;
    bool mNoAlpha = false;
    bool mNoPal = false;
    std::uint32_t mFlags = 0; // texture format flags
    int mAnim = 0;
    // Handed on with mAnim when that is not 0; -1 stays unless the entry gives a delay.
    int mFrameDelay = -1;
    boost::intrusive_ptr<Quodle::Image> mImage;
};

} // namespace VFS

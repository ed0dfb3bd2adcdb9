/*
 * Reads an image entry's attributes from an archive and later obtains its picture, from a fallback
 * map where possible and otherwise from a file. Serialize has to fill the fields before Load
 * copies them to the image. Names of blends and animations are translated by the manifest's record
 * class, so both formats share the same numbers.
 */
#include "vorn/_quodle/image/VfsResIO.Image.h"

#include "vorn/_quodle/image/QuodleResourceManager.Image.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"

#include <algorithm>
#include <cstdlib>

namespace VFS {

namespace {

using ManifestImage = Quodle::ResourceManager::ImageRes;

} // namespace

bool ImageRes::Serialize(IOArchive& archive)
{
    BaseRes::Serialize(archive);
    SerializeAttrib(archive, "alphaimage", mAlphaImage);
    nstd::string text;
    if (SerializeAttrib(archive, "alphacolor", text))
        mAlphaColor = static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    SerializeAttrib(archive, "rows", mRows);
    SerializeAttrib(archive, "cols", mCols);
    // A grid needs at least one row and one column.
    mRows = std::max<unsigned short>(mRows, 1);
    mCols = std::max<unsigned short>(mCols, 1);
    // The text is emptied before it is used again, so that a value left from the previous
    // attribute cannot be taken for this one.
    text = nstd::string();
    SerializeAttrib(archive, "blend", text);
    mDrawMode = ManifestImage::DrawModeOf(text);
    text = nstd::string();
    if (SerializeAttrib(archive, "colorop", text) && text == "add")
        mDrawMode += 8;
    mNoAlpha = SerializeAttribFlag(archive, "noalpha", mNoAlpha);
    mNoPal = SerializeAttribFlag(archive, "nopal", mNoPal);
    if (SerializeAttribFlag(archive, "a4r4g4b4", false))
        mFlags |= ManifestImage::kA4R4G4B4;
    if (SerializeAttribFlag(archive, "a8r8g8b8", false))
        mFlags |= ManifestImage::kA8R8G8B8;
    if (SerializeAttribFlag(archive, "minsubdivide", false))
        mFlags |= ManifestImage::kMinSubdivide;
    SerializeAttribFlag(archive, "grayscale", false);
    text = nstd::string();
    // An unknown animation name gives -1, which becomes 0: the entry stays valid and is not
    // animated.
    if (SerializeAttrib(archive, "anim", text))
        mAnim = std::max(0, ManifestImage::AnimKindOf(text));
    SerializeAttrib(archive, "framedelay", mFrameDelay);
    return true;
}

bool ImageRes::Load(const ResLocation& location, ResMap* fallback)
{
    // A picture from the fallback is used as it is; the settings of this entry are not applied to
    // it.
    if (FromFallback(fallback, mId, mImage))
        return true;
    // A reference is looked up in the fallback alone, and a miss fails the load without trying a
    // file.
    const nstd::string target = RefTarget();
    if (!target.empty())
        return FromFallback(fallback, target, mImage);
    const unsigned flags = mNoAlpha && mAlphaImage.empty() ? 0 : 1;
    const nstd::string alpha = mAlphaImage.empty() ? mAlphaImage : location.Resolve(mAlphaImage);
    boost::intrusive_ptr<Quodle::Image> image
        = Quodle::Image::GetCached(location.Resolve(mPath), nullptr, flags, alpha);
    // The second try takes the path as written, but keeps the alpha path resolved against the
    // location.
    if (!image)
        image = Quodle::Image::GetCached(mPath, nullptr, flags, alpha);
    if (!image)
        return false;
    image->mDrawMode = static_cast<std::uint16_t>(mDrawMode);
    image->mFlags |= mFlags;
    image->mRows = mRows;
    image->mCols = mCols;
    if (mAnim != Quodle::Image::AnimInfo::kNone)
        image->SetAnim(Quodle::Image::Anim::Create({ mAnim, mFrameDelay }));
    mImage = image;
    return true;
}

} // namespace VFS

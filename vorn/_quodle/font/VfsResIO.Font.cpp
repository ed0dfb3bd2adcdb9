/*
 * Reads a font entry's attributes and then turns them into a font. Serialize has to run before
 * Load, which works from the tags and flags it stored. Load tries the fallback map first, then a
 * reference to another entry, and only then builds an image font from the resolved path.
 */
#include "vorn/_quodle/font/VfsResIO.Font.h"

#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/core/Debug.h"

#include <cstring>

namespace VFS {

bool FontRes::Serialize(IOArchive& archive)
{
    BaseRes::Serialize(archive);
    SerializeAttrib(archive, "image", mImage);
    SerializeAttrib(archive, "tags", mTags);
    // Five characters are compared, case included; size and style attributes are read for paths
    // with this prefix only.
    if (std::strncmp(mPath.c_str(), "!sys:", 5) == 0) {
        mSysFont = true;
        SerializeAttrib(archive, "size", mSize);
        mBold = SerializeAttribFlag(archive, "bold", mBold);
        mItalic = SerializeAttribFlag(archive, "italic", mItalic);
        mShadow = SerializeAttribFlag(archive, "shadow", mShadow);
        mUnderline = SerializeAttribFlag(archive, "underline", mUnderline);
    }
    mUtf8 = SerializeAttribFlag(archive, "utf", mUtf8);
    return true;
}

bool FontRes::Load(const ResLocation& location, ResMap* fallback)
{
    if (FromFallback(fallback, mId, mFont))
        return true;
    if (mPath.empty())
        return false;
    const nstd::string target = RefTarget();
    if (!target.empty())
        return FromFallback(fallback, target, mFont);
    // Object files have no use for tagged or system fonts: they are reported and left out.
    if (!mTags.empty())
        VORN_RTNEVER();
    if (mSysFont) {
        if (mSize > 0)
            VORN_ASSERT(false);
        return false;
    }
    boost::intrusive_ptr<Quodle::ImageFont> font(new Quodle::ImageFont(location.Resolve(mPath), mUtf8));
    if (!font->HasValidData())
        return false;
    // Kept only once its data proved valid, so a file that fails here leaves mFont as it was.
    mFont = font;
    return true;
}

} // namespace VFS

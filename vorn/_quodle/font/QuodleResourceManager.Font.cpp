/*
 * Reads font records from the manifest and turns them into fonts. Parse only stores the
 * attributes; Load later builds a font from a descriptor or duplicates another record's font, then
 * applies the record's own spacing. The getters hand out the font kept in the record.
 */
#include "vorn/_quodle/font/QuodleResourceManager.Font.h"

#include "vorn/_quodle/font/ImageFont.h"
#include "vorn/vfs/Vfs.h"

#include <cstdlib>

namespace Quodle {

namespace {

bool StartsWith(const nstd::string& text, const char* prefix)
{
    return text.size() >= std::strlen(prefix) && std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Keeps a missing attribute apart from an explicit 0, so Load overrides a setting only when the
// manifest names it. Text that is not a number reads as 0.
std::optional<int> OptionalInt(const ResourceManager::ParseContext& context, const char* name)
{
    if (!context.HasAttribute(name))
        return std::nullopt;
    return std::atoi(context.Attribute(name).c_str());
}

} // namespace

bool ResourceManager::FontRes::Parse(ParseContext& context)
{
    BaseRes::Parse(context);
    // Only the attribute's presence counts; its value is not read.
    mUtf8 = context.HasAttribute("utf");
    mImage = context.Attribute("image");
    if (StartsWith(mPath, "!sys:")) {
        mSysFont = true;
        mSize = std::atoi(context.Attribute("size").c_str());
        if (mSize <= 0)
            return context.Fail("SysFont needs point size");
        mBold = context.HasAttribute("bold");
        mItalic = context.HasAttribute("italic");
        mShadow = context.HasAttribute("shadow");
        mUnderline = context.HasAttribute("underline");
    }
    mLineSpacing = OptionalInt(context, "line_spacing");
    mCharSpacing = OptionalInt(context, "char_spacing");
    mVertPadding = OptionalInt(context, "vert_padding");
    mVertOffset = OptionalInt(context, "vert_offset");
    return true;
}

bool ResourceManager::FontRes::Load(LoadingCursor& cursor)
{
    if (mSysFont || !mImage.empty())
        return true;
    ResourceManager& manager = *cursor.mManager;
    FontPtr font;
    if (StartsWith(mPath, "!ref:")) {
        // The id follows the five characters of "!ref:". The other record is loaded first, since
        // it may come later or not be loaded yet.
        BaseRes* other = manager.FindResource(mPath.substr(5), kFontType);
        if (!other || !manager.LoadResource(*other, cursor) || !static_cast<FontRes*>(other)->mFont)
            return cursor.Fail("Ref font not found: " + mPath);
        // A duplicate is needed because the settings below would otherwise change the other
        // record's font too.
        font = static_cast<FontRes*>(other)->mFont->Duplicate();
    } else {
        boost::intrusive_ptr<ImageFont> imageFont(new ImageFont(mPath, mUtf8));
        if (!imageFont->HasValidData())
            return cursor.Fail("Failed to load font: " + vorn::vfs::ShownName(mPath.c_str()));
        font = imageFont;
    }
    if (mLineSpacing)
        font->mLineSpacingOffset = *mLineSpacing;
    if (mCharSpacing)
        font->mCharSpacing = *mCharSpacing;
    if (mVertPadding)
        font->mAscentPadding = *mVertPadding;
    if (mVertOffset)
        font->mVertOffset = *mVertOffset;
    // Stored last, so a failed load leaves mFont as it was.
    mFont = font;
    return true;
}

FontPtr ResourceManager::GetFont(const nstd::string& id)
{
    BaseRes* record = LoadedResource(id, kFontType);
    // The result is also null for a record that loaded without a font, such as a system font, so
    // callers have to check it.
    return record ? static_cast<FontRes*>(record)->mFont : nullptr;
}

FontPtr ResourceManager::RequireFont(const nstd::string& id)
{
    BaseRes* record = RequireResource(id, kFontType);
    return record ? static_cast<FontRes*>(record)->mFont : nullptr;
}

} // namespace Quodle

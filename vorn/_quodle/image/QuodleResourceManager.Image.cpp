/*
 * Turns the attributes of an image record into settings, then fetches the picture and puts those
 * settings on it. Parse fills the fields and loads no pixels; Load reads those fields, so it has
 * to come second. The result stays in mImage, which GetImage returns once LoadedResource has found
 * the record. A path beginning with "!ref:" shares another record's picture and loads no file for
 * this one.
 */
#include "vorn/_quodle/image/QuodleResourceManager.Image.h"

#include <cstdlib>

namespace Quodle {

namespace {

// A grid size as written; a grid needs at least one row and one column.
int GridCount(const nstd::string& text)
{
    // atoi gives 0 for text that is no number, so "abc", "0" and "-3" all end up as 1.
    return text.empty() ? 1 : std::max(1, std::atoi(text.c_str()));
}

} // namespace

int ResourceManager::ImageRes::DrawModeOf(const nstd::string& name)
{
    static const char* const kModes[] = { "add", "addinvsrc", "mul", "mulinvsrc", "mulinvdst" };
    // The result is the position plus one, which keeps 0 free for unknown names: "mul" at index 2
    // gives 3.
    for (int i = 0; i < 5; ++i) {
        if (name == kModes[i])
            return i + 1;
    }
    return 0;
}

int ResourceManager::ImageRes::AnimKindOf(const nstd::string& name)
{
    static const char* const kKinds[] = { "none", "once", "pingpong", "loop" };
    for (int i = 0; i < 4; ++i) {
        if (name == kKinds[i])
            return i;
    }
    return -1;
}

bool ResourceManager::ImageRes::Parse(ParseContext& context)
{
    BaseRes::Parse(context);
    mPalletize = !context.HasAttribute("nopal");
    mNoAlpha = context.HasAttribute("noalpha");
    mGrayscale = context.HasAttribute("grayscale");
    if (context.HasAttribute("a4r4g4b4"))
        mTextureFlags |= kA4R4G4B4;
    if (context.HasAttribute("a8r8g8b8"))
        mTextureFlags |= kA8R8G8B8;
    if (context.HasAttribute("minsubdivide"))
        mTextureFlags |= kMinSubdivide;
    mAlphaImage = context.ResolvePath(context.Attribute("alphaimage"));
    if (context.HasAttribute("alphacolor"))
        mAlphaColor
            = static_cast<std::uint32_t>(std::strtoul(context.Attribute("alphacolor").c_str(), nullptr, 16));
    mVariant = context.Attribute("variant");
    mAlphaGrid = context.ResolvePath(context.Attribute("alphagrid"));
    mRows = GridCount(context.Attribute("rows"));
    mCols = GridCount(context.Attribute("cols"));
    mDrawMode = DrawModeOf(context.Attribute(context.HasAttribute("blend") ? "blend" : "drawmode"));
    // The colour operation shares one number with the blend: "mul" with a colorop of "add" gives 3
    // + 8 = 11.
    if (context.Attribute("colorop") == "add")
        mDrawMode += 8;
    if (context.HasAttribute("anim")) {
        const int kind = AnimKindOf(context.Attribute("anim"));
        if (kind < 0)
            return context.Fail("Invalid animation type.");
        mAnimInfo.mode = kind;
        // A delay of zero, below zero or not a number leaves msPerFrame at its default.
        const int delay = std::atoi(context.Attribute("framedelay").c_str());
        if (delay > 0)
            mAnimInfo.msPerFrame = delay;
    }
    return true;
}

bool ResourceManager::ImageRes::Load(LoadingCursor& cursor)
{
    ResourceManager& manager = *cursor.mManager;
    if (mPath.size() > 5 && nstd::string(mPath.c_str(), 5) == "!ref:") {
        BaseRes* other = manager.FindResource(mPath.substr(5), kImageType);
        // The other record must be loaded first, or its mImage could still be null. This record's
        // own draw mode, grid and animation are not applied to the shared picture.
        if (!other || !manager.LoadResource(*other, cursor))
            return cursor.Fail("Ref image not found: " + mPath);
        mImage = static_cast<ImageRes*>(other)->mImage;
        return true;
    }
    // An alpha image overrides "noalpha": with both present alpha is still asked for.
    const bool wantAlpha = !mAlphaImage.empty() || !mNoAlpha;
    boost::intrusive_ptr<Image> image = Image::GetCached(mPath, nullptr, wantAlpha ? 1 : 0, mAlphaImage);
    if (!image)
        return cursor.Fail("Failed to load image: " + mPath);
    image->mDrawMode = static_cast<std::uint16_t>(mDrawMode);
    // Flags are added to those the image already carries, while draw mode and grid replace the old
    // values.
    image->mFlags |= mTextureFlags;
    image->mRows = mRows;
    image->mCols = mCols;
    if (mAnimInfo.mode != Image::AnimInfo::kNone)
        image->SetAnim(Image::Anim::Create(mAnimInfo));
    mImage = image;
    return true;
}

boost::intrusive_ptr<Image> ResourceManager::GetImage(const nstd::string& id)
{
    BaseRes* record = LoadedResource(id, kImageType);
    return record ? static_cast<ImageRes*>(record)->mImage : nullptr;
}

} // namespace Quodle

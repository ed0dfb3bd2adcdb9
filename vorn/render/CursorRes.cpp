/*
 * Turns manifest records into cursor objects. Parse reads the attributes, and Load then builds
 * mCursor: an image record becomes an animated cursor with one step per cel, while any other plain
 * path goes to the cursor file loader. GetValue and Unload work on the mCursor that Load leaves
 * behind.
 */
#include "vorn/render/CursorRes.h"

#include "vorn/_quodle/image/QuodleResourceManager.Image.h"
#include "vorn/core/Debug.h"
#include "vorn/render/ImageCursor.h"

#include <cstdio>
#include <cstring>

namespace {

// Steps are counted in 1/60000 s: the first cel rests a second, the others 75 ms each.
constexpr std::uint32_t kFirstFrameDelay = 60000;
constexpr std::uint32_t kFrameDelay = 4500;

using Quodle::ResourceManager;

const int gCursorType = ResourceManager::NewTypeId();

} // namespace

CursorRes::CursorRes()
    : BaseRes(gCursorType)
{
}

int CursorRes::TypeId()
{
    return gCursorType;
}

bool CursorRes::Parse(ResourceManager::ParseContext& context)
{
    BaseRes::Parse(context);
    // Without the attribute the hotspot stays at 0,0, the cel's top left corner.
    if (context.HasAttribute("hotspot"))
        std::sscanf(context.Attribute("hotspot").c_str(), "%d,%d", &mHotspotX, &mHotspotY);
    return true;
}

bool CursorRes::Load(ResourceManager::LoadingCursor& cursor)
{
    ResourceManager& manager = *cursor.mManager;
    if (std::strncmp(mPath.c_str(), "!ref:", 5) == 0) {
        VORN_ASSERT(false);
        BaseRes* other = manager.FindResource(mPath.substr(5), gCursorType);
        if (!other || !manager.LoadResource(*other, cursor))
            return cursor.Fail("Cursor Ref not found: " + mPath);
        mCursor = static_cast<CursorRes*>(other)->mCursor;
        return true;
    }
    // An image that is missing or fails to load is no error yet: the same path is then tried as a
    // cursor file.
    BaseRes* image = manager.FindResource(mPath, ResourceManager::kImageType);
    if (image && manager.LoadResource(*image, cursor)) {
        const auto& record = static_cast<const ResourceManager::ImageRes&>(*image);
        boost::intrusive_ptr<vorn::ImageCursor> animated(new vorn::ImageCursor);
        animated->mImage = record.mImage;
        // 2 rows of 4 columns give 8 steps, so one round lasts 1000 + 7 * 75 = 1525 ms.
        animated->mFrameCount = static_cast<unsigned>(record.mRows * record.mCols);
        animated->mDelays.reset(new std::uint32_t[animated->mFrameCount]);
        for (unsigned i = 0; i < animated->mFrameCount; ++i)
            animated->mDelays[i] = i == 0 ? kFirstFrameDelay : kFrameDelay;
        animated->mHotspotX = mHotspotX;
        animated->mHotspotY = mHotspotY;
        mCursor = animated;
        return true;
    }
    mCursor = vorn::Cursor::LoadFromPak(mPath.c_str());
    return mCursor != nullptr;
}

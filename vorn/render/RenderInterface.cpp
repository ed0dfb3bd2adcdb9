/*
 * The part of the render that needs no device: it keeps the transform and clip stacks, builds
 * image quads and works out where the game picture lies on the display. The image calls end in
 * DrawPrimitive, which wraps the image in Params and passes it to the virtual Draw. Drawing
 * belongs between BeginScene and EndScene, which reset the draw state and empty the stacks. Image
 * invalidations from other threads wait in a locked list until the next BeginScene. Init sets up
 * the modes and timing that the viewport and pacing code read later.
 */
#include "vorn/render/RenderInterface.h"

#include "vorn/_quodle/image/Image.h"
#include "vorn/core/Debug.h"
#include "vorn/misc/PropertyBag.h"
#include "vorn/render/TextureManager.h"

#include <algorithm>
#include <numeric>

namespace vorn {

Render::Material::Impl Render::sMaterial;
Render::Crossfade Render::sCrossfade;

namespace {

const Transform2D kIdentity;

constexpr std::uint32_t kImageQuad = Render::kQuads | 0x210;

// Never below 0 and never past the deepest stored entry: a push beyond the stack raises the index
// without storing anything, and what is drawn there uses the deepest level that exists.
int StoredIndex(int index)
{
    // The callers rule out a negative index, the mark of an empty stack, before they ask.
    return std::min(index, Render::kStackSize - 1);
}

// Rectangles that only touch give a zero size at the shared edge, not the default rectangle: 10 x
// 10 at 0,0 and 5 x 5 at 10,0 give 0 x 5 at 10,0. Callers therefore test the size.
Render::Rect Intersect(const Render::Rect& a, const Render::Rect& b)
{
    const int x = std::max(a.mX, b.mX);
    const int y = std::max(a.mY, b.mY);
    const int w = std::min(a.mX + a.mWidth, b.mX + b.mWidth) - x;
    const int h = std::min(a.mY + a.mHeight, b.mY + b.mHeight) - y;
    if (w < 0 || h < 0)
        return {};
    return { x, y, w, h };
}

} // namespace

// Without an image the texture count is 0, and operator== then compares no textures.
Render::Params::Params(Material* material, Quodle::Image* image)
    : mMaterial(material)
{
    mImages[0] = image;
    mNumTexs = image ? 1 : 0;
}

// The count becomes 2 whatever the images are, so either may be null; operator== allows for that.
void Render::Params::SetImage(Quodle::Image* second)
{
    mImages[1] = second;
    mNumTexs = 2;
    mTexIndex[1] = 0;
}

void Render::Params::SetColor(const Zeth::Color& color)
{
    RenderState packer;
    packer.mColor = color;
    mColor = packer.PackedColor();
    mHasColor = 1;
}

// Equality is about what the device would see: two different images match when their current tiles
// share a texture slot.
bool Render::Params::operator==(const Params& other) const
{
    if (mDrawMode != other.mDrawMode || mFiltering != other.mFiltering || mHasColor != other.mHasColor
        || mNumTexs != other.mNumTexs)
        return false;
    for (unsigned i = 0; i < mNumTexs; ++i) {
        const TextureEntry* mine = mImages[i] ? mImages[i]->mTexEntry : nullptr;
        const TextureEntry* theirs = other.mImages[i] ? other.mImages[i]->mTexEntry : nullptr;
        // Slot 0 stands for no texture yet: a null image, an image without an entry, or a tile
        // index past the entry's tiles.
        const std::uint32_t mySlot
            = mine && mTexIndex[i] < mine->mTiles.size() ? mine->mTiles[mTexIndex[i]].slot : 0;
        const std::uint32_t theirSlot = theirs && other.mTexIndex[i] < theirs->mTiles.size()
            ? theirs->mTiles[other.mTexIndex[i]].slot
            : 0;
        // Two images both in slot 7 match; with slot 0 on both sides nothing is known about the
        // textures, so only the same image matches.
        if (mySlot != theirSlot || (mySlot == 0 && mImages[i] != other.mImages[i]))
            return false;
    }
    // The colour counts only when it was set; mHasColor is already known to be equal here.
    return !mHasColor || mColor == other.mColor;
}

Render::DisplayMode Render::DisplayMode::Of(int width, int height)
{
    // 1024 x 768 has the divisor 256 and so the aspect 4:3.
    const int divisor = std::gcd(width, height);
    // The divisor is 0 only when both sizes are 0; the aspect 1:1 avoids dividing by it.
    if (divisor == 0)
        return { width, height, 1, 1 };
    return { width, height, width / divisor, height / divisor };
}

Render::Render()
    : mThreadId(std::this_thread::get_id())
{
}

Render::~Render()
{
    Quodle::Image::DetachGlobalListener(*this);
}

void Render::SetTextureManager(std::unique_ptr<TextureManager> manager)
{
    mTextureManager = std::move(manager);
}

// The list holds plain pointers, so a dying image has to leave it, or the next BeginScene would
// release textures through a dangling pointer.
void Render::OnDestroyed(Quodle::Image* image)
{
    {
        std::lock_guard guard(mForeignLock);
        std::erase(mForeignInvalidations, image);
    }
    ReleaseImageData(image);
}

void Render::OnInvalidated(Quodle::Image* image)
{
    // The textures belong to the drawing thread, which may be drawing this very moment.
    if (!OnRenderThread()) {
        std::lock_guard guard(mForeignLock);
        // An image invalidated several times between two scenes is listed, and later released,
        // once.
        if (std::find(mForeignInvalidations.begin(), mForeignInvalidations.end(), image)
            == mForeignInvalidations.end())
            mForeignInvalidations.push_back(image);
        return;
    }
    ReleaseImageData(image);
}

// Swaps the list out under the lock and releases the textures after it, so other threads can queue
// images meanwhile.
void Render::ApplyForeignInvalidations()
{
    std::vector<Quodle::Image*> images;
    {
        std::lock_guard guard(mForeignLock);
        images.swap(mForeignInvalidations);
    }
    // Images die on the drawing thread only, so each one listed here still exists.
    for (Quodle::Image* image : images)
        ReleaseImageData(image);
}

bool Render::HoldsTextures(const Quodle::Image& image) const
{
    return mTextureManager && mTextureManager->Holds(image);
}

void Render::ReleaseImageData(Quodle::Image* image)
{
    if (mTextureManager)
        mTextureManager->ReleaseImage(image);
}

int Render::Init(HWND, int width, int height, bool windowed, const PropertyBag* properties)
{
    ++mInitCount;
    mDeviceReady = false;
    // Comes before the new modes are stored, because it may end an open scene, whose last flush
    // still belongs to the old settings.
    Release();

    mVSync = true;
    mGameMode = DisplayMode::Of(width, height);
    // The display counts as being the size of the game until SetDisplaySize says otherwise.
    mDisplayMode = mGameMode;
    UpdateViewport(false);
    mFramePeriod = 10;
    mFrameCounter = 0;
    if (properties) {
        mVSync = properties->GetBool("Render.VSync", true);
        mMinFrameSleep = properties->GetInt("Render.MinFrameSleep", 1);
        // The limits keep the division below away from 0 and the period within 2 to 100 ms; whole
        // milliseconds make 60 frames a second a period of 16.
        const int maxFps = std::clamp(properties->GetInt("Render.MaxFPS", 100), 10, 500);
        mFramePeriod = 1000 / maxFps;
    }
    mWindowed = windowed;
    mFiltering = true;
    VORN_LOG("\nApplication requests" << width << " x " << height << "[" << mGameMode.aspectX << ":"
                                      << mGameMode.aspectY << "]");
    return RESULT_OK;
}

void Render::Release()
{
    // An open scene is flushed while the textures it uses still exist.
    if (mInScene)
        EndScene(nullptr);
    if (mTextureManager)
        mTextureManager->ReleaseAll();
    mDeviceReady = false;
}

void Render::WaitForPace()
{
    if (mPacePeriod <= 0)
        return;
    using namespace std::chrono;
    const steady_clock::time_point now = steady_clock::now();
    // With a period of 16 ms and the last frame due at 100, a call at 105 waits until 116, while a
    // call at 130 returns at once. The upper bound caps one wait at 40 ms.
    steady_clock::time_point due = mPaceDue + milliseconds(mPacePeriod);
    // A frame later than its moment, or the first, goes at once, and the next counts from it.
    due = std::clamp(due, now, now + milliseconds(40));
    std::this_thread::sleep_until(due);
    // Stores the planned moment, not the time of waking, so that late wake-ups do not add up.
    mPaceDue = due;
}

void Render::CountDrawn(std::uint32_t bytes, float pixels)
{
    mFrameStats.bytes += bytes;
    // Fill is measured in viewports: 960000 pixels on an 800 x 600 viewport add 2.0.
    if (mViewportArea > 0)
        mFrameStats.fill += pixels / static_cast<float>(mViewportArea);
}

bool Render::BeginScene(Quodle::Image* target, std::uint32_t)
{
    // Must precede drawing, or the scene could use textures of images that another thread has
    // changed.
    ApplyForeignInvalidations();
    mColor = Zeth::Color(255, 255, 255, 255);
    mDrawMode = 0;
    mFiltering = true;
    // Skips 0 when the counter wraps, so a target is never stamped with 0.
    if (++mFrameCounter == 0)
        mFrameCounter = 1;
    if (target)
        target->mRenderStamp = mFrameCounter;
    else
        mLastPresentMs = 0;
    mInScene = true;
    mSceneTarget = target;
    return true;
}

void Render::EndScene(Cursor* overlay)
{
    // Makes a second call harmless; Release relies on its own test of the same flag.
    if (!mInScene)
        return;
    Flush(true, overlay);
    // Scenes drawn into images count towards the frame that shows them.
    if (!mSceneTarget) {
        mLastStats = mFrameStats;
        mFrameStats = {};
    }
    mInScene = false;
    mSceneTarget = nullptr;
    // Empties both stacks, so pushes left without a pop do not reach the next scene.
    mTransformIndex = -1;
    mStateIndex = -1;
}

void Render::DrawPrimitive(Quodle::Image* image, std::uint32_t code, int count, const TriVertex* vertices)
{
    Params params(&sMaterial, image);
    Draw(params, code, count, vertices);
}

const Transform2D& Render::TopTransform() const
{
    return mTransformIndex < 0 ? kIdentity : mTransforms[StoredIndex(mTransformIndex)];
}

const Render::StateEntry* Render::TopState() const
{
    return mStateIndex < 0 ? nullptr : &mStates[StoredIndex(mStateIndex)];
}

void Render::PushTransform(const Transform2D& transform)
{
    // Copied before the index rises, since TopTransform would then name the new, unwritten level.
    // The index rises even when the stack is full, which keeps pushes and pops paired.
    const Transform2D previous = TopTransform();
    if (++mTransformIndex < kStackSize)
        mTransforms[mTransformIndex] = transform.Multiply(previous);
}

void Render::PushTranslate(float x, float y)
{
    const Transform2D previous = TopTransform();
    if (++mTransformIndex < kStackSize) {
        Transform2D& top = mTransforms[mTransformIndex];
        top = previous;
        // The offset is in the parent's coordinates: under a scale of 2 with its origin at 10,10,
        // an offset of 5,0 moves the origin to 20,10. Scale and rotation are inherited as they
        // are.
        const TVector2<float> origin = previous.Apply({ x, y });
        top.mTx = origin.x;
        top.mTy = origin.y;
    }
}

void Render::PopTransform()
{
    const StateEntry* state = TopState();
    // Pops stop at the level that was current when the innermost clip was pushed, so a surplus pop
    // inside a clip cannot remove its caller's transforms.
    const int floor = state ? state->transformIndex : -1;
    if (mTransformIndex > floor)
        --mTransformIndex;
}

// Saves the draw state, narrows the clip and then moves the origin; PopClip undoes all of it.
void Render::PushClip(const Rect& rect, Quodle::TPoint<int> offset)
{
    // Past the limit neither clip nor offset takes effect; only the depth is counted, for the
    // matching PopClip.
    if (++mStateIndex >= kStackSize)
        return;
    StateEntry& entry = mStates[mStateIndex];
    // Taken before this method adds any level of its own, so that PopClip drops the identity level
    // and the offset too.
    entry.transformIndex = mTransformIndex;
    entry.color = mColor;
    entry.drawMode = mDrawMode;
    entry.filtering = mFiltering;

    const StateEntry* previous = mStateIndex > 0 ? &mStates[mStateIndex - 1] : nullptr;
    bool apply = true;
    if (mTransformIndex != -1) {
        const Transform2D& top = TopTransform();
        const TVector2<float> corner
            = top.Apply({ static_cast<float>(rect.mX), static_cast<float>(rect.mY) });
        float x = corner.x;
        float y = corner.y;
        float w = top.mA * static_cast<float>(rect.mWidth) + top.mB * static_cast<float>(rect.mHeight);
        float h = top.mC * static_cast<float>(rect.mWidth) + top.mD * static_cast<float>(rect.mHeight);
        // A mirroring transform gives negative sizes: at origin 100 with mA = -1, a width of 30
        // becomes -30, and the clip runs from x = 70 for 30 pixels.
        if (h < 0) {
            y += h;
            h = -h;
        }
        if (w < 0) {
            x += w;
            w = -w;
        }
        const Rect placed { static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
            static_cast<int>(h) };
        // A nested clip can only shrink the one around it.
        entry.clip = previous ? Intersect(placed, previous->clip) : placed;
        apply = !previous || !(entry.clip == previous->clip);
    } else {
        // With no transform to apply, the rectangle is used as it stands and an identity level
        // starts the stack.
        mTransformIndex = 0;
        mTransforms[0] = Transform2D();
        entry.clip = rect;
    }
    // An empty clip stays on the stack, where nested clips meet it, but is not passed to
    // SetClipRect.
    if (apply && entry.clip.mWidth > 0 && entry.clip.mHeight > 0)
        SetClipRect(entry.clip);
    // Comes last, so the offset moves what is drawn inside the clip but not the clip itself.
    if (offset.mX != 0 || offset.mY != 0)
        PushTranslate(static_cast<float>(offset.mX), static_cast<float>(offset.mY));
}

void Render::PopClip()
{
    if (mStateIndex < 0)
        return;
    // Levels past the limit stored nothing, so there is nothing to restore.
    if (mStateIndex < kStackSize) {
        const StateEntry& entry = mStates[mStateIndex];
        mColor = entry.color;
        mDrawMode = entry.drawMode;
        mFiltering = entry.filtering != 0;
        if (mStateIndex >= 1) {
            const Rect& previous = mStates[mStateIndex - 1].clip;
            if (!(entry.clip == previous) && previous.mWidth >= 1 && previous.mHeight >= 1)
                SetClipRect(previous);
        }
        // Also drops transforms that were pushed inside the clip and never popped.
        mTransformIndex = entry.transformIndex;
    }
    --mStateIndex;
}

Zeth::Color Render::SwapColor(const Zeth::Color& color)
{
    const Zeth::Color previous = mColor;
    mColor = color;
    return previous;
}

// Corners run top left, bottom left, bottom right, top right. Texture coordinates are image pixels
// with exclusive far edges: a 16 x 16 source at 32,0 spans u 32 to 48. Only position and tex0 are
// written.
void Render::MakeImageQuad(const Rect& source, TriVertex* quad, bool centred, Quodle::TPoint<int> point)
{
    float x0 = static_cast<float>(point.mX);
    float y0 = static_cast<float>(point.mY);
    if (centred) {
        x0 -= static_cast<float>(source.mWidth) / 2;
        y0 -= static_cast<float>(source.mHeight) / 2;
    }
    const float x1 = x0 + static_cast<float>(source.mWidth);
    const float y1 = y0 + static_cast<float>(source.mHeight);
    const unsigned u0 = static_cast<unsigned>(source.mX);
    const unsigned v0 = static_cast<unsigned>(source.mY);
    const unsigned u1 = u0 + static_cast<unsigned>(source.mWidth);
    const unsigned v1 = v0 + static_cast<unsigned>(source.mHeight);
    quad[0].x = x0;
    quad[0].y = y0;
    quad[0].tex0 = TriVertex::PackPixel(u0, v0);
    quad[1].x = x0;
    quad[1].y = y1;
    quad[1].tex0 = TriVertex::PackPixel(u0, v1);
    quad[2].x = x1;
    quad[2].y = y1;
    quad[2].tex0 = TriVertex::PackPixel(u1, v1);
    quad[3].x = x1;
    quad[3].y = y0;
    quad[3].tex0 = TriVertex::PackPixel(u1, v0);
}

void Render::DrawImageAt(Quodle::Image* image, int x, int y, const Rect& source)
{
    if (source.mWidth < 1 || source.mHeight < 1)
        return;
    TriVertex quad[4];
    MakeImageQuad(source, quad, false, { x, y });
    DrawPrimitive(image, kImageQuad, 4, quad);
}

// Places the quad at the origin, or around it when centred, and leaves the position to the
// transform stack. Without a source the image must not be null, since its size is read.
void Render::DrawImageTransformed(Quodle::Image* image, const Rect* source, bool centred)
{
    const Rect rect = source ? *source : Rect { 0, 0, image->mWidth, image->mHeight };
    if (rect.mWidth < 1 || rect.mHeight < 1)
        return;
    TriVertex quad[4];
    MakeImageQuad(rect, quad, centred, {});
    DrawPrimitive(image, kImageQuad, 4, quad);
}

void Render::DrawImageRect(
    Quodle::Image* image, Quodle::TPoint<int> point, const Rect* source, bool mirror, const Rect* destination)
{
    const Rect from = source ? *source : Rect { 0, 0, image->mWidth, image->mHeight };
    // Without a destination the image keeps its source size and lands at the point.
    const Rect to = destination ? *destination : Rect { 0, 0, from.mWidth, from.mHeight };
    // Equal sizes give exactly 1, which also avoids 0 / 0 for an empty source.
    const float sx
        = to.mWidth == from.mWidth ? 1.0f : static_cast<float>(to.mWidth) / static_cast<float>(from.mWidth);
    const float sy = to.mHeight == from.mHeight
        ? 1.0f
        : static_cast<float>(to.mHeight) / static_cast<float>(from.mHeight);
    Transform2D transform = Transform2D::Scale(
        { static_cast<float>(to.mX + point.mX), static_cast<float>(to.mY + point.mY), 0.0f }, sx, sy);
    if (mirror) {
        const TVector2<float> moved = transform.Apply({ -static_cast<float>(from.mWidth), 0.0f });
        transform.mTx = moved.x;
        transform.mTy = moved.y;
        transform.mA = -transform.mA;
    }
    PushTransform(transform);
    DrawImageTransformed(image, &from, false);
    PopTransform();
}

const char* Render::ResultCodeName(int code)
{
    // The names stand in the order of the codes, with RESULT_UNKNOWN last; a new code needs its
    // name at the same index.
    static const char* const kNames[] = { "RESULT_OK", "RESULT_FAIL", "RESULT_DD_CREATE_FAIL",
        "RESULT_SURFACE_FAIL", "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL", "RESULT_INVALID_COLORDEPTH",
        "RESULT_UNKNOWN" };
    if (code < 0 || code > RESULT_UNKNOWN)
        return kNames[RESULT_UNKNOWN];
    return kNames[code];
}

// Fits the game's picture into the display. Without a mode change, or with equal aspects, it fills
// the whole display; otherwise it keeps the game's aspect and is centred between bars.
void Render::UpdateViewport(bool modeChanged)
{
    const int W = mDisplayMode.width;
    const int H = mDisplayMode.height;
    const int GW = mGameMode.width;
    const int GH = mGameMode.height;
    mSourceRect = { 0, 0, W, H };
    mDestRect = { 0, 0, W, H };
    mViewport = { 0, 0, W, H };
    if (modeChanged && !mDisplayMode.SameAspect(mGameMode) && GW > 0 && GH > 0) {
        // Compares the two aspects by cross-multiplying, in 64 bits against overflow. For 800 x
        // 600 on 1920 x 1080, wide is 864000 and tall 1152000, so the height stays 1080, the width
        // becomes 1440 and the bars are 240 wide.
        const std::int64_t wide = static_cast<std::int64_t>(GW) * H;
        const std::int64_t tall = static_cast<std::int64_t>(GH) * W;
        int width = W;
        int height = H;
        // A display a few pixels larger than the game shows it at its own size, unscaled.
        if (wide < tall) {
            // 800 x 600 on 1000 x 620 is only 20 lines short of the display, so it stays 800 x
            // 600, placed at 100,10.
            height = (H > GH && H - GH <= 32) ? GH : H;
            width = static_cast<int>(static_cast<std::int64_t>(GW) * height / GH);
        } else if (wide > tall) {
            width = (W > GW && W - GW <= 32) ? GW : W;
            height = static_cast<int>(static_cast<std::int64_t>(GH) * width / GW);
        }
        mViewport = { (W - width) / 2, (H - height) / 2, width, height };
    }
    mViewportCopy = mViewport;
    if (mSourceRect.mWidth > 0 && mSourceRect.mHeight > 0) {
        mScaledViewport = { mViewport.mX * W / mSourceRect.mWidth, mViewport.mY * H / mSourceRect.mHeight,
            mViewport.mWidth * W / mSourceRect.mWidth, mViewport.mHeight * H / mSourceRect.mHeight };
    } else {
        mScaledViewport = mViewport;
    }
    mViewportArea = mScaledViewport.mWidth * mScaledViewport.mHeight;
    // Has to follow the assignments above, since it reads the viewport and both rectangles.
    UpdatePresented();
}

void Render::SetPresentRects(const Rect& source, const Rect& destination)
{
    mSourceRect = source;
    mDestRect = destination;
    // The viewport covers the whole source, so for a source that is not empty mPresented comes out
    // as the destination.
    mViewport = source;
    mViewportCopy = mViewport;
    UpdatePresented();
    mScaledViewport = mPresented;
    mViewportArea = mScaledViewport.mWidth * mScaledViewport.mHeight;
}

// Stores the size only; the viewport keeps its old values until it is worked out again.
void Render::SetDisplaySize(int width, int height)
{
    mDisplayMode = DisplayMode::Of(width, height);
}

// Carries the viewport from source to destination coordinates: with a source 800 wide shown 1600
// wide, x 100 and width 600 become 200 and 1200, plus the destination's own offset.
void Render::UpdatePresented()
{
    if (mSourceRect.mWidth <= 0 || mSourceRect.mHeight <= 0) {
        mPresented = mViewport;
        return;
    }
    const auto across = [](int offset, int scaled, int whole) {
        return static_cast<int>(static_cast<std::int64_t>(offset) * scaled / whole);
    };
    mPresented = { mDestRect.mX + across(mViewport.mX - mSourceRect.mX, mDestRect.mWidth, mSourceRect.mWidth),
        mDestRect.mY + across(mViewport.mY - mSourceRect.mY, mDestRect.mHeight, mSourceRect.mHeight),
        across(mViewport.mWidth, mDestRect.mWidth, mSourceRect.mWidth),
        across(mViewport.mHeight, mDestRect.mHeight, mSourceRect.mHeight) };
}

Quodle::TPoint<int> Render::ClientToGame(Quodle::TPoint<int> client) const
{
    const Rect& shown = mPresented;
    // With nothing on show there is no scale to divide by, so the position comes back unchanged.
    if (shown.mWidth <= 0 || shown.mHeight <= 0)
        return client;
    // Maps the first shown pixel to 0 and the last to gameSize - 1, rounding up between them:
    // shown 1600 wide for a game of 800, 0 gives 0, 1 gives 1 and 1599 gives 799. Positions on the
    // bars are not clamped and can fall outside the game.
    const auto onto = [](int at, int origin, int shownSize, int gameSize) {
        return static_cast<int>(
            ((static_cast<std::int64_t>(at) - origin) * (gameSize - 1) + shownSize - 1) / shownSize);
    };
    return { onto(client.mX, shown.mX, shown.mWidth, mGameMode.width),
        onto(client.mY, shown.mY, shown.mHeight, mGameMode.height) };
}

} // namespace vorn

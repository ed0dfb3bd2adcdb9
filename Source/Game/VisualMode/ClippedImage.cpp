/*
 * Draws a front image with a masked area that can follow the mouse. FollowMouse only sets a
 * target; the game update moves the clip point there and advances the fade, and render composes
 * the masked piece when something changed and draws it in a hole left in the front image. The
 * composed piece is used only in the multiplying blend; other modes draw the front image whole.
 * The constructor only stores the paths, so nothing is drawn until Reload or SetImages supplies a
 * front image.
 */
#include "Game/VisualMode/ClippedImage.h"

#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/core/Generator.h"
#include "vorn/core/Path.h"
#include "vorn/misc/MathUtil.h"
#include "vorn/render/RenderInterface.h"

#include <algorithm>

namespace {

// The device adds the vertex colour to the texture in this mode: a grey of 255 turns the image
// white, which the multiplying blend leaves the scene unchanged by.
constexpr int kAddColors = 8;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

ClippedImage::ImagePtr LoadPicture(const nstd::string& path)
{
    // A file that cannot be opened and a picture without pixels both end as null, so callers need
    // to test only the pointer.
    boost::intrusive_ptr<Quodle::Image::Stream> stream = ImageLib::OpenStreams(vorn::Path(path), 0, "!");
    if (!stream)
        return nullptr;
    ClippedImage::ImagePtr image(new Quodle::MemoryImage);
    image->CopyFromStream(stream, Quodle::Image::PFxRGBA);
    if (image->mWidth < 1 || image->mHeight < 1)
        return nullptr;
    return image;
}

Quodle::TRect<int> Intersection(const Quodle::TRect<int>& a, const Quodle::TRect<int>& b)
{
    const int left = std::max(a.mX, b.mX);
    const int top = std::max(a.mY, b.mY);
    const int right = std::min(a.mX + a.mWidth, b.mX + b.mWidth);
    const int bottom = std::min(a.mY + a.mHeight, b.mY + b.mHeight);
    // Rectangles that do not meet get a width or height of 0 instead of a negative one: spans 0 to
    // 10 and 20 to 30 give left 20, right 10 and width 0.
    return { left, top, std::max(right - left, 0), std::max(bottom - top, 0) };
}

} // namespace

ClippedImage::ClippedImage(const nstd::string& front_, const nstd::string& mask_, int blendMode,
    const TVector2<float>& position, float z)
    : frontPath(front_)
    , maskPath(mask_)
    , depth(z)
    , imagePosition(position)
    , blend(blendMode)
{
    Zeth::Generator<gamelib::event::GameUpdate>::Instance().Subscribe(this, 0);
}

ClippedImage::~ClippedImage()
{
    DisconnectAll();
}

void ClippedImage::Park()
{
    // Both points move together, so the next update finds no distance to cover and does not pull
    // the clip back to an old target.
    clip = clipTarget = { kParked, kParked };
}

void ClippedImage::FollowMouse(const TVector2<float>& point)
{
    if (!front) {
        Park();
        return;
    }
    // Only the target changes here; the clip point and the dirty mark follow in the next game
    // update.
    if (followsMouse && output)
        clipTarget = point;
}

void ClippedImage::Release()
{
    // The paths are kept, so Reload can bring the images back. The stored sizes stay too, but
    // render does nothing without a front image.
    front.reset();
    mask.reset();
    output.reset();
    Park();
}

void ClippedImage::Reload()
{
    SetImages(LoadPicture(frontPath), LoadPicture(maskPath));
}

void ClippedImage::SetImages(const ImagePtr& frontImage, const ImagePtr& maskImage)
{
    // Either image may be null: sizes then become 0, and without a mask there is no output, which
    // makes Compose do nothing and render draw the front image whole.
    front = frontImage;
    mask = maskImage;
    frontWidth = front ? front->mWidth : 0;
    frontHeight = front ? front->mHeight : 0;
    maskWidth = mask ? mask->mWidth : 0;
    maskHeight = mask ? mask->mHeight : 0;
    output.reset();
    if (mask) {
        output = new Quodle::MemoryImage;
        output->SetSize(maskWidth, maskHeight, Quodle::Image::PFxRGBA);
        // What the front image does not cover stays white, which the multiplying blend ignores.
        auto* bits = static_cast<std::uint32_t*>(output->GetBits(false));
        std::fill(bits, bits + static_cast<std::size_t>(maskWidth) * maskHeight, kWhite);
    }
    // The new output holds only white, so both marks make the next render in the multiplying blend
    // compose it.
    dirty = true;
    reload = true;
}

void ClippedImage::SetActive(bool on)
{
    // The fade starts from its beginning, even if another was under way. When switching off,
    // active is false at once, but fadingOut keeps the image visible until the fade is done.
    fadeTime = 0.0f;
    fadingIn = on;
    fadingOut = !on;
    active = on;
}

Quodle::TRect<int> ClippedImage::MaskRect() const
{
    // The clip point is the centre of the mask: at x = 500 a mask 101 wide starts at 450, as the
    // half is cut to 50.
    return { vorn::ScreenInt(clip.x) - maskWidth / 2, vorn::ScreenInt(clip.y) - maskHeight / 2, maskWidth,
        maskHeight };
}

Quodle::TRect<int> ClippedImage::FrontRect() const
{
    return { vorn::ScreenInt(imagePosition.x) - frontWidth / 2, vorn::ScreenInt(imagePosition.y) - frontHeight / 2,
        frontWidth, frontHeight };
}

void ClippedImage::Compose()
{
    // Each row of the output is filled white outside the overlap, and inside it takes the front
    // image's pixels, whitened as the mask says.
    if (blend != kBlendMultiply || !front || !mask || !output)
        return;
    const Quodle::TRect<int> maskRect = MaskRect();
    const Quodle::TRect<int> frontRect = FrontRect();
    const Quodle::TRect<int> overlap = Intersection(maskRect, frontRect);
    const auto* frontBits = static_cast<const std::uint32_t*>(front->GetBits(true));
    const auto* maskBits = static_cast<const std::uint32_t*>(mask->GetBits(true));
    auto* outBits = static_cast<std::uint32_t*>(output->GetBits(false));
    // What lies outside the front image is white, which the multiplying blend leaves the scene
    // unchanged by; the mask has moved, so what was composed there before is gone.
    const int overlapLeft = overlap.mX - maskRect.mX;
    // These are columns within the output. They are meaningful only when the overlap has a width,
    // which the test in the loop checks before they are used.
    const int overlapRight = overlapLeft + overlap.mWidth;
    for (int row = 0; row < maskHeight; ++row) {
        std::uint32_t* line = outBits + static_cast<std::size_t>(row) * maskWidth;
        const int y = maskRect.mY + row;
        if (overlap.mWidth == 0 || y < overlap.mY || y >= overlap.mY + overlap.mHeight) {
            std::fill(line, line + maskWidth, kWhite);
            continue;
        }
        std::fill(line, line + overlapLeft, kWhite);
        std::fill(line + overlapRight, line + maskWidth, kWhite);
        // The same screen pixel has its own place in each image: the front is read relative to its
        // rectangle, while mask and output share one index because they have the same size.
        const std::uint32_t* s = frontBits + static_cast<std::size_t>(y - frontRect.mY) * frontWidth
            + (overlap.mX - frontRect.mX);
        const std::size_t maskRow = static_cast<std::size_t>(row) * maskWidth + overlapLeft;
        const std::uint32_t* m = maskBits + maskRow;
        std::uint32_t* out = outBits + maskRow;
        for (int i = 0; i < overlap.mWidth; ++i) {
            // The mask's grey level (its blue byte, equal to the others in a grey picture).
            const std::uint32_t weak = 255u - (m[i] & 0xFFu);
            const std::uint32_t p = s[i];
            const std::uint32_t r = (p >> 16) & 0xFFu;
            const std::uint32_t g = (p >> 8) & 0xFFu;
            const std::uint32_t b = p & 0xFFu;
            // Each channel moves toward 255 by the mask's darkness. A red of 100 stays 100 under a
            // mask of 255, becomes 176 under 128 (155 * 127 >> 8 = 76) and 254 under 0. The
            // output's alpha is always full.
            out[i] = 0xFF000000u | ((r + (((255u - r) * weak) >> 8)) << 16) | ((g + (((255u - g) * weak) >> 8)) << 8)
                | (b + (((255u - b) * weak) >> 8));
        }
    }
}

bool ClippedImage::AdvanceFade(float step)
{
    // Here alpha counts how far the image has gone: 0 is fully shown and 255 is invisible.
    // Vanishing therefore raises it, timed by fadeInTime, and appearing lowers it, timed by
    // fadeOutTime. The result is true only on the update that completes a fade; a time of 0
    // completes at once and avoids the division.
    if (fadingOut) {
        if (fadeInTime == 0.0f) {
            alpha = 255.0f;
        } else {
            fadeTime = std::clamp(fadeTime + step, 0.0f, fadeInTime);
            alpha = fadeTime / fadeInTime * 255.0f;
            if (fadeTime < fadeInTime)
                return false;
        }
        fadingOut = false;
        active = false;
        return true;
    }
    if (fadingIn) {
        if (fadeOutTime == 0.0f) {
            alpha = 0.0f;
        } else {
            fadeTime = std::clamp(fadeTime + step, 0.0f, fadeOutTime);
            alpha = 255.0f - fadeTime / fadeOutTime * 255.0f;
            if (fadeTime < fadeOutTime)
                return false;
        }
        fadingIn = false;
        active = true;
        return true;
    }
    return false;
}

void ClippedImage::OnEvent(gamelib::event::GameUpdate& event)
{
    const float dx = clipTarget.x - clip.x;
    const float dy = clipTarget.y - clip.y;
    // The limit is on the squared distance, so moves of up to 0.1 pixel are ignored and cost no
    // new composition.
    if (dx * dx + dy * dy > 0.01f) {
        clip = clipTarget;
        dirty = true;
    }
    // AdvanceFade stands before the blend test because it must run in every blend mode; only the
    // composing is limited to multiplying.
    if (front && AdvanceFade(event.dt) && blend == kBlendMultiply)
        Compose();
}

bool ClippedImage::isVisible()
{
    return active || fadingIn || fadingOut;
}

void ClippedImage::getPosition(Vector3& position)
{
    position = Vector3 { 0.0f, 0.0f, depth };
}

void ClippedImage::render(vorn::Render& render, const Zeth::SGxDrawItem& item)
{
    if (!front)
        return;
    const bool multiply = blend == kBlendMultiply;
    // Composing comes before the visibility test, so a hidden image also brings its output up to
    // date and clears its marks.
    if (multiply && (dirty || fadingIn || fadingOut || reload)) {
        Compose();
        dirty = false;
        reload = false;
    }
    if (!isVisible())
        return;
    const Zeth::Color savedColor = render.mColor;
    const std::int32_t savedMode = render.mDrawMode;
    const int level = static_cast<int>(alpha);
    // In the multiplying blend the fade is a grey added to the picture until it is white; in the
    // other modes it is a falling alpha, so a level of 255 hides the image either way.
    render.mColor = multiply ? Zeth::Color(level, level, level, 255) : Zeth::Color(255, 255, 255, 255 - level);
    render.mDrawMode = multiply ? kBlendMultiply | kAddColors : blend;
    render.PushTransform(Transform2D(TVector2<float> { item.params.transform.mTx, item.params.transform.mTy }));

    const Quodle::TRect<int> frontRect = FrontRect();
    const Quodle::TRect<int> maskRect = MaskRect();
    const Quodle::TRect<int> hole = Intersection(maskRect, frontRect);
    // The hole is cut only when there is a composed piece to fill it; otherwise the front image is
    // drawn in one go.
    if (!multiply || !followsMouse || !mask || !output || hole.mWidth == 0 || hole.mHeight == 0) {
        render.DrawImageAt(front.get(), frontRect.mX, frontRect.mY, { 0, 0, frontWidth, frontHeight });
    } else {
        // Strips of the front image around the hole, in the image's own coordinates.
        const int left = hole.mX - frontRect.mX;
        const int top = hole.mY - frontRect.mY;
        const int right = left + hole.mWidth;
        const int bottom = top + hole.mHeight;
        auto strip = [&](int x, int y, int w, int h) {
            render.DrawImageAt(front.get(), frontRect.mX + x, frontRect.mY + y, { x, y, w, h });
        };
        // The side strips take the full height, so the top and bottom ones are only as wide as the
        // hole and no two overlap.
        strip(0, 0, left, frontHeight);
        strip(right, 0, frontWidth - right, frontHeight);
        strip(left, 0, hole.mWidth, top);
        strip(left, bottom, hole.mWidth, frontHeight - bottom);
        // The whole mask rectangle is drawn, even where it sticks out of the front image, since
        // the output is white there.
        render.DrawImageAt(output.get(), maskRect.mX, maskRect.mY, { 0, 0, maskWidth, maskHeight });
    }
    render.PopTransform();
    // The render is shared with other drawing, so its colour and mode are put back.
    render.mColor = savedColor;
    render.mDrawMode = savedMode;
}

/*
 * Draws one cel of an image at a draw item's transform and keeps the list of params that alter it.
 * UpdateParams advances the params and the play control by a step; render later gathers the
 * params' contributions afresh, fetches the animation's current frame and ends in DrawTiled or
 * DrawQuad. The list holds one reference to each param, taken in AddParam and given back in
 * RemoveParam or the destructor.
 */
#include "vorn/_zeth/sg/SGxSprite.h"

#include "vorn/_zeth/sg/SGxSpriteColor.h"
#include "vorn/_zeth/sg/SGxSpriteScale.h"
#include "vorn/_zeth/sg/SGxSpriteTiler.h"
#include "vorn/_zeth/sg/SGxVisitor.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/thread/Timer.h"

#include <cmath>

namespace Zeth {

namespace {

constexpr std::uint32_t kQuadPrimitive = 0x216;
constexpr std::uint32_t kCrossfadePrimitive = 0x616;

// The render's colour and draw mode come back when the draw ends.
class SavedRenderState {
public:
    explicit SavedRenderState(vorn::Render& render)
        : mRender(render)
        , mColor(render.mColor)
        , mDrawMode(render.mDrawMode)
    {
    }
    ~SavedRenderState()
    {
        mRender.mColor = mColor;
        mRender.mDrawMode = mDrawMode;
    }
    SavedRenderState(const SavedRenderState&) = delete;
    SavedRenderState& operator=(const SavedRenderState&) = delete;

private:
    vorn::Render& mRender;
    Color mColor;
    std::int32_t mDrawMode;
};

std::uint32_t Texel(int x, int y)
{
    return vorn::TriVertex::PackPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

} // namespace

SGxSprite::SGxSprite(const boost::intrusive_ptr<Quodle::Image>& newImage)
{
    SetImage(newImage);
}

SGxSprite::SGxSprite(Quodle::Image* newImage, unsigned, bool additive)
    : flags(additive ? std::uint32_t { kAdditive } : 0u)
{
    SetImage(newImage);
}

SGxSprite::~SGxSprite()
{
    // Takes params from the front until only the list head is left. The release comes last because
    // it may destroy the param.
    while (!params.IsSelfLinked()) {
        SGxSpriteParam* param = params.Next()->Owner();
        param->DLinked<SGxSpriteParam>::Unlink();
        param->Detach(*this);
        intrusive_ptr_release(param);
    }
}

void SGxSprite::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

void SGxSprite::SetImage(const boost::intrusive_ptr<Quodle::Image>& newImage)
{
    image = newImage;
    frame = Quodle::Image::Frame();
}

// The division drops any remainder: an image 100 wide with 3 columns has cels 33 wide. Without an
// image the size is 0.
int SGxSprite::GetCelWidth() const
{
    return image ? image->mWidth / image->mCols : 0;
}

int SGxSprite::GetCelHeight() const
{
    return image ? image->mHeight / image->mRows : 0;
}

int SGxSprite::GetCelCount() const
{
    return image ? image->mCols * image->mRows : 0;
}

Quodle::TRect<int> SGxSprite::GetCelRect() const
{
    return image ? image->GetCelRect(frame.cel) : Quodle::TRect<int>();
}

void SGxSprite::AddParam(const boost::intrusive_ptr<SGxSpriteParam>& param)
{
    // Linking before the head appends to the end, so params are updated and applied in the order
    // they were added.
    param->LinkBefore(&params);
    intrusive_ptr_add_ref(param.get());
    param->Attach(*this);
}

void SGxSprite::RemoveParam(const boost::intrusive_ptr<SGxSpriteParam>& param)
{
    // The param must be in this sprite's list, as nothing here checks it. The caller's pointer
    // keeps it alive past the release.
    param->DLinked<SGxSpriteParam>::Unlink();
    param->Detach(*this);
    intrusive_ptr_release(param.get());
}

void SGxSprite::CollectParams(SpriteParamSet& set)
{
    set = SpriteParamSet();
    for (auto* link = params.Next(); link != &params; link = link->Next())
        link->Owner()->Apply(set);
}

void SGxSprite::UpdateParams(float step)
{
    for (auto* link = params.Next(); link != &params;) {
        SGxSpriteParam* param = link->Owner();
        // Moves on before the update, so that a param may remove itself from the list while it
        // runs.
        link = link->Next();
        param->Update(*this, step);
    }
    if (!image || !image->mAnim)
        return;
    PlayableActionId action = kStop;
    if (!playControl.Animate(step, action))
        return;
    Quodle::Image::Anim& anim = *image->mAnim;
    if (action == kStop && anim.IsPlaying())
        anim.SetPaused(true);
    else if (action == kPlay && !anim.IsPlaying())
        anim.SetPaused(false);
    else if (action == kRewound)
        anim.Restart();
}

void SGxSprite::render(vorn::Render& render, const SGxDrawItem& item)
{
    if ((flags & kHidden) || !image)
        return;
    // Taken before the first change to the render, so that every return below restores its state.
    SavedRenderState saved(render);
    if (flags & kAdditive)
        render.mDrawMode = 1;
    SpriteParamSet set;
    CollectParams(set);
    // The frame must be fetched before the draw methods read the cel from it. It happens ahead of
    // the transparency test, so the frame is refreshed even when nothing is drawn.
    if (image->mAnim)
        image->mAnim->GetFrame(frame, image.get(), vorn::timer::ElapsedMs());
    Color colour = item.params.colour;
    if (set.colour)
        colour = colour * set.colour->colour;
    if (colour.alpha == 0)
        return;
    if (colour != Color(0xFFFFFFFFu))
        render.mColor = colour;
    // A tiler takes over the whole draw: scale, angle and cross-fade have no effect on tiles.
    if (set.tiler) {
        DrawTiled(render, item, *set.tiler);
        return;
    }
    float scaleX = set.scale ? set.scale->x : 1.0f;
    float scaleY = set.scale ? set.scale->y : 1.0f;
    DrawQuad(render, item, scaleX, scaleY);
}

void SGxSprite::DrawTiled(vorn::Render& render, const SGxDrawItem& item, const SGxSpriteTiler& tiler)
{
    Quodle::TRect<int> cel = GetCelRect();
    if (cel.mWidth == 0 || cel.mHeight == 0)
        return;
    float stepX = static_cast<float>(cel.mWidth) + tiler.gapX;
    float stepY = static_cast<float>(cel.mHeight) + tiler.gapY;
    // Gaps that swallow the cel would never leave the rectangle.
    if (!(stepX > 0.0f) || !(stepY > 0.0f))
        return;
    const Quodle::TRect<int>& area = tiler.rect;
    // The first tile starts at or just before the rectangle's corner, however far a mover has
    // carried the sprite either way.
    const auto alignedStart = [](float start, int edge, float step) {
        // fmod keeps the sign of its first operand, so a positive offset is moved back one step.
        // With edge 0 and step 50, a start of 130 gives 30 and then -20, while -30 stays -30.
        float offset = std::fmod(start - static_cast<float>(edge), step);
        if (offset > 0.0f)
            offset -= step;
        return static_cast<float>(edge) + offset;
    };
    // The transform gives the sprite's centre, so half a cel is taken off to reach the tile's
    // corner.
    const float left = alignedStart(item.params.transform.mTx - static_cast<float>(cel.mWidth / 2), area.mX, stepX);
    const float top = alignedStart(item.params.transform.mTy - static_cast<float>(cel.mHeight / 2), area.mY, stepY);
    auto right = static_cast<float>(area.mX + area.mWidth);
    auto bottom = static_cast<float>(area.mY + area.mHeight);
    // The outer tiles can overhang the rectangle on each side; the clip cuts them to it.
    render.PushClip(area);
    for (float y = top; y < bottom; y += stepY) {
        for (float x = left; x < right; x += stepX) {
            // Only the corner is rounded, not the running position, so fractional gaps add up
            // properly: a step of 10.5 from 0 places tiles at 0, 10, 21 and 31.
            Quodle::TPoint<int> corner { static_cast<int>(x), static_cast<int>(y) };
            render.DrawImageRect(image.get(), corner, &cel, false, nullptr);
        }
    }
    render.PopClip();
}

void SGxSprite::DrawQuad(vorn::Render& render, const SGxDrawItem& item, float scaleX, float scaleY)
{
    Quodle::TRect<int> cel = GetCelRect();
    if (cel.mWidth == 0 || cel.mHeight == 0)
        return;
    // Blending is needed only for a true mix of two different cels. Weight 0 shows the current cel
    // and weight 255 the next one, both as a plain quad.
    bool crossfade = frame.cel != frame.nextCel && frame.weight != 0 && frame.weight != 255;
    Quodle::TRect<int> next = image->GetCelRect(frame.nextCel);
    if (!crossfade && frame.cel != frame.nextCel && frame.weight >= 255)
        cel = next;
    render.PushTransform(item.params.transform);
    float hx = static_cast<float>(cel.mWidth / 2) * scaleX;
    float hy = static_cast<float>(cel.mHeight / 2) * scaleY;
    // Two corners are enough, as the quad is symmetric about its centre: a is the bottom right and
    // c the top right, and their negatives are the top left and bottom left.
    float ax = hx, ay = hy, cx = hx, cy = -hy;
    if (std::fabs(angle) >= 0.0001f) {
        // The negated angle makes positive angles turn counter-clockwise with y pointing down. At
        // a quarter turn, a bottom right corner of (10, 5) goes to (5, -10).
        float c = std::cos(-angle);
        float s = std::sin(-angle);
        ax = hx * c - hy * s;
        ay = hx * s + hy * c;
        cx = hx * c + hy * s;
        cy = hx * s - hy * c;
    }
    int left = cel.mX, top = cel.mY, right = cel.mX + cel.mWidth, bottom = cel.mY + cel.mHeight;
    int nLeft = next.mX, nTop = next.mY, nRight = next.mX + next.mWidth, nBottom = next.mY + next.mHeight;
    vorn::TriVertex quad[4];
    // Vertices run top left, bottom left, bottom right, top right. Each carries a texel in both
    // cels, so one quad serves the plain draw and the cross-fade.
    quad[0] = { -ax, -ay, Texel(left, top), Texel(nLeft, nTop), { 0, 0 }, 0 };
    quad[1] = { -cx, -cy, Texel(left, bottom), Texel(nLeft, nBottom), { 0, 0 }, 0 };
    quad[2] = { ax, ay, Texel(right, bottom), Texel(nRight, nBottom), { 0, 0 }, 0 };
    quad[3] = { cx, cy, Texel(right, top), Texel(nRight, nTop), { 0, 0 }, 0 };
    if (crossfade) {
        vorn::Render::Params params(&render.CrossfadeMaterial(), image.get());
        params.SetImage(image.get());
        // The mix weight reaches the cross-fade material through the colour, repeated in all four
        // channels.
        params.SetColor(Color(frame.weight, frame.weight, frame.weight, frame.weight));
        render.Draw(params, kCrossfadePrimitive, 4, quad);
    } else {
        render.DrawPrimitive(image.get(), kQuadPrimitive, 4, quad);
    }
    render.PopTransform();
}

} // namespace Zeth

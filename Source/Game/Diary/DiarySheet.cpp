/*
 * Moves one leaf between +1 (right, front showing) and -1 (left, back showing) and draws it
 * wherever it stands. StartTurn only arms a turn; repeated Update calls then run down the delay,
 * start the sound and sweep the position. The last step snaps it to exactly -1 or +1, because
 * CanTurn compares with those values. Drawing follows the same position: the ends are drawn flat
 * on one half of the book, the rest goes to DrawLeaf.
 */
#include "Game/Diary/DiarySheet.h"

#include "vorn/render/RenderInterface.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Draw mode that multiplies what is under a primitive by its colour.
constexpr std::int32_t kMultiplyMode = 3;

// Full effect when upright, none when flat, so the shading vanishes smoothly as the leaf lands.
// With grey 100, position 0.5 gives 255 - 50 = 205 and position 0 gives 155.
std::uint32_t Grey(int grey, float position)
{
    const int level = std::clamp(static_cast<int>(255.0f - static_cast<float>(grey) * (1.0f - std::fabs(position))), 0, 255);
    const auto l = static_cast<std::uint32_t>(level);
    return 0xFF000000u | l << 16 | l << 8 | l;
}

} // namespace

DiarySheet::DiarySheet(const Quodle::TRect<int>& rect, int index, int centreGrey, int edgeGrey)
    : mPageWidth(static_cast<float>(rect.mWidth / 2))
    , mPageHeight(static_cast<float>(rect.mHeight))
    , mRect(rect)
    , mDepth(static_cast<float>(index))
    , mCentreGrey(centreGrey)
    , mEdgeGrey(edgeGrey)
{
}

bool DiarySheet::CanTurn(int direction) const
{
    return direction < 0 ? back && mPosition == 1.0f : front && mPosition == -1.0f;
}

bool DiarySheet::StartTurn(int direction, float delay)
{
    if (!CanTurn(direction))
        return false;
    mDirection = direction;
    mDelay = std::max(delay, 0.0f);
    mElapsed = 0.0f;
    mSoundStarted = false;
    return true;
}

void DiarySheet::Update(float step)
{
    if (mDirection == 0)
        return;
    // StartTurn keeps the delay from being negative, which this clamp needs for its upper bound.
    mDelay = std::clamp(mDelay - step, 0.0f, mDelay);
    if (mDelay > 0.0f)
        return;
    if (!mSoundStarted) {
        mSoundStarted = true;
        PlayByName("OnLeaf");
    }
    UpdateSounds(step);
    mElapsed = std::clamp(mElapsed + step, 0.0f, kTurnTime);
    // Runs from -mDirection to mDirection. Turning left, 0.15 s of 0.6 gives (0.5 - 1) * -1 = 0.5,
    // still over the right half.
    mPosition = (2.0f * mElapsed / kTurnTime - 1.0f) * static_cast<float>(mDirection);
    if (mPosition <= -1.0f || mPosition >= 1.0f) {
        mPosition = static_cast<float>(mDirection);
        mDirection = 0;
    }
}

// Also cancels a turn under way; the leftover delay and elapsed time don't matter, since StartTurn
// resets both.
void DiarySheet::LieAt(float position)
{
    mPosition = position;
    mDirection = 0;
}

void DiarySheet::getPosition(Vector3& position)
{
    position = { 0.0f, 0.0f, mPosition < 0.0f ? -mDepth : mDepth };
}

void DiarySheet::render(vorn::Render& render, const Zeth::SGxDrawItem& item)
{
    // At position 0 the leaf stands edge-on and has no width to draw.
    if (!mDrawn || mPosition == 0.0f)
        return;
    render.PushTransform(item.params.transform);
    if (mPosition <= -1.0f)
        DrawFlat(render, back.get(), mRect.mX);
    else if (mPosition >= 1.0f)
        DrawFlat(render, front.get(), mRect.mX + static_cast<int>(mPageWidth));
    else if (const Page* page = mPosition > 0.0f ? front.get() : back.get())
        DrawLeaf(render, *page);
    render.PopTransform();
}

void DiarySheet::DrawFlat(vorn::Render& render, const Page* page, int x) const
{
    if (!page)
        return;
    render.PushClip({ x, mRect.mY, static_cast<int>(mPageWidth), mRect.mHeight }, { x, mRect.mY });
    page->Draw(render, mDrawStep);
    render.PopClip();
}

void DiarySheet::DrawLeaf(vorn::Render& render, const Page& page) const
{
    // Position 1 gives 0, 0 gives a right angle and -1 gives pi. At 0.5 the cosine and sine are
    // both about 0.71, so the outer edge lies 0.71 page widths from the spine and is lifted by
    // about 57.
    const float angle = (1.0f - mPosition) * std::numbers::pi_v<float> / 2.0f;
    const float top = static_cast<float>(mRect.mY);
    const float bottom = top + mPageHeight;
    const float spine = static_cast<float>(mRect.mX) + mPageWidth;
    const float outer = spine + mPageWidth * std::cos(angle);
    const float lift = std::sin(angle) * kLift;
    // A front page turns about its left edge, a back page about its right one.
    const bool spineLeft = mPosition > 0.0f;
    const float left = spineLeft ? spine : outer;
    const float right = spineLeft ? outer : spine;
    const float leftLift = spineLeft ? 0.0f : lift;
    const float rightLift = spineLeft ? lift : 0.0f;
    // Both edges of the lifted leaf stand upright and are as tall as the page, so the page's
    // rectangle goes onto a parallelogram: the placement is affine, and exactly so.
    Transform2D leaf(Vector3 { left, top - leftLift, 0.0f });
    leaf.mKind = Transform2D::kAffine;
    leaf.mA = (right - left) / mPageWidth;
    leaf.mB = 0.0f;
    // Slopes the top edge from one lift to the other: page x 0 lands at top - leftLift and x
    // mPageWidth at top - rightLift. For a front page 500 wide lifted by 50, mC is -0.1.
    leaf.mC = (leftLift - rightLift) / mPageWidth;
    leaf.mD = 1.0f;

    // The leaf's bounds keep the parts of the page's objects that reach over its edges out.
    const int x0 = static_cast<int>(std::floor(std::min(spine, outer)));
    const int x1 = static_cast<int>(std::ceil(std::max(spine, outer)));
    const int y0 = static_cast<int>(std::floor(top - lift));
    render.PushClip({ x0, y0, x1 - x0, static_cast<int>(std::ceil(bottom)) - y0 });
    render.PushTransform(leaf);
    page.Draw(render, mDrawStep);

    const std::uint32_t spineGrey = Grey(mCentreGrey, mPosition);
    const std::uint32_t edgeGrey = Grey(mEdgeGrey, mPosition);
    vorn::TriVertex shade[4];
    const float corners[4][2] = { { 0.0f, 0.0f }, { 0.0f, mPageHeight }, { mPageWidth, mPageHeight }, { mPageWidth, 0.0f } };
    for (int i = 0; i < 4; ++i) {
        shade[i].x = corners[i][0];
        shade[i].y = corners[i][1];
        // A front page has its spine at x 0, a back page at x mPageWidth; comparing the two flags
        // covers both.
        const bool atSpine = (corners[i][0] == 0.0f) == spineLeft;
        shade[i].color = atSpine ? spineGrey : edgeGrey;
    }
    render.mDrawMode = kMultiplyMode;
    render.DrawPrimitive(nullptr, vorn::Render::kQuads | vorn::Render::kUntextured, 4, shade);
    render.PopTransform();
    render.PopClip();
}

/*
 * Moves and scales pieces by elapsed time while keeping the item's owned and shown counts in step.
 * The appear and merge constructors adjust the counts, Update places the piece for the frame and
 * returns false at the end, and the flights' Finish settles the counts. Both flights turn elapsed
 * time into eased progress and ask the path for a point. Merge flights launch one another until no
 * shown piece is left.
 */
#include "Game/BeltPackAnimations.h"

#include "vorn/misc/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;

// The median of the three, which works as a clamp whose limits a and c may come in either order.
float Middle(float a, float b, float c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

} // namespace

void BeltPackFlightPath::Set(const TVector2<float>& start, const TVector2<float>& end)
{
    mLength = std::hypot(end.x - start.x, end.y - start.y);
    const float signedLength = end.x < start.x ? -mLength : mLength;
    mPoints[0] = start;
    // From x 900 going right with length 500, the middle of -900, 150 and 124 is 124, so the point
    // stops at x 1024.
    mPoints[1] = { start.x + Middle(-start.x, 0.3f * signedLength, kScreenWidth - start.x), start.y };
    mPoints[2] = { end.x, end.y + Middle(-end.y, -0.4f * mLength, end.y - kScreenHeight) };
    mPoints[3] = end;
}

TVector2<float> BeltPackFlightPath::At(float s) const
{
    const float r = 1.0f - s;
    const float w[4] = { r * r * r, 3.0f * r * r * s, 3.0f * r * s * s, s * s * s };
    TVector2<float> p { 0.0f, 0.0f };
    for (int i = 0; i < 4; ++i) {
        p.x += w[i] * mPoints[i].x;
        p.y += w[i] * mPoints[i].y;
    }
    return p;
}

float BeltPackFlightPath::Eased(float u)
{
    // The merge flight lets its time run past its duration; the clamp still lands it on the end
    // point.
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

ItemAppear::ItemAppear(NewBeltPackItem& item, const TVector2<float>& at, bool isNew)
    : Anima(item)
    , mAt(at)
{
    const BeltPackSettings& s = item.Settings();
    Place(at, s.scaleStart, s.scaleStart);
    if (mVisibility)
        mVisibility->value = s.visStart;
    // Either way shown drops by one against owned, the gap that FlyToBeltPack::Finish closes.
    if (isNew)
        --item.shown;
    else
        ++item.owned;
}

bool ItemAppear::Update(float dt)
{
    if (mStopped)
        return false;
    // Keeps the finished item in place at its final look until Stop is called.
    if (mDone)
        return true;
    const BeltPackSettings& s = mItem.Settings();
    mElapsed += dt;
    float f = 1.0f;
    if (mElapsed < s.fadeIn)
        f = mElapsed / s.fadeIn;
    else
        mDone = true;
    const float scale = s.scaleStart + f * (s.scaleFinish - s.scaleStart);
    Place(mAt, scale, scale);
    if (mVisibility)
        mVisibility->value = s.visStart + f * (s.visFinish - s.visStart);
    return true;
}

FlyToBeltPack::FlyToBeltPack(NewBeltPackItem& item, const TVector2<float>& start, float startScale, float endScale)
    : Anima(item)
    , mStart(start)
    , mStartScale(startScale)
    , mEndScale(endScale)
{
    mPath.Set(start, item.SlotPosition());
    // A path of 640 takes 0.55 s. The lower limit also keeps Update from dividing by zero on an
    // empty path.
    mDuration = std::clamp(mPath.Length() * 1.1f / 1280.0f, 0.1f, 1.1f);
    mBump = mDuration + 0.25f;
    Place(start, startScale, startScale);
}

bool FlyToBeltPack::Update(float dt)
{
    mElapsed = std::min(mDuration, mElapsed + dt);
    mPath.Set(mStart, mItem.SlotPosition());
    const float s = BeltPackFlightPath::Eased(mElapsed / mDuration);
    const float scale = mStartScale + s * (mEndScale - mStartScale) + 2.0f * s * (1.0f - s) * mBump;
    Place(mPath.At(s), scale, scale);
    return mElapsed < mDuration;
}

NewItemFlyToMerge::NewItemFlyToMerge(NewBeltPackItem& item, MergeItemsParent& parent, const TVector2<float>& target)
    : Anima(item)
    , mTarget(target)
    , mParent(parent)
{
    --item.shown;
    const TVector2<float> start = item.SlotPosition();
    mPath.Set(start, target);
    // With 3 owned and all shown, the decrement above leaves 2, so the divisor is 2 * 0.7 = 1.4
    // and the flight takes 0.5 to 0.64 s; the next piece divides by 2.1.
    mDuration = vorn::RandomFloat(0.7f, 0.9f) / (static_cast<float>(item.owned - item.shown + 1) * 0.7f);
    mSpin = mDuration >= 0.15f ? (target.x < start.x ? -2.0f : 2.0f) * std::numbers::pi_v<float> : 0.0f;
    mBump = mDuration + 0.25f;
    mNextPiece = mDuration * 0.25f;
    Place(start, 1.0f, 1.0f);
}

bool NewItemFlyToMerge::Update(float dt)
{
    mElapsed += dt;
    const float s = BeltPackFlightPath::Eased(mElapsed / mDuration);
    const float scale = 1.0f + 2.0f * s * (1.0f - s) * mBump;
    Place(mPath.At(s), scale, scale);
    if (mRotation)
        mRotation->SetAngle(s * mSpin);
    // The new flight's constructor lowers shown, so this stops by itself once the pieces run out.
    if (s > mNextPiece && mItem.shown > 0)
        mItem.AddAnima(new NewItemFlyToMerge(mItem, mParent, mTarget));
    return mElapsed < mDuration;
}

void NewItemFlyToMerge::Finish()
{
    // Keeps the chain going if this flight ended before Update launched a successor.
    if (mItem.shown > 0)
        mItem.AddAnima(new NewItemFlyToMerge(mItem, mParent, mTarget));
    ++mItem.piecesArrived;
    // The counts are cleared before the call, so the parent sees an item that holds nothing.
    if (mItem.piecesArrived == mItem.owned) {
        mItem.owned = 0;
        mItem.shown = 0;
        mParent.OnPartArrived(mItem, mTarget);
    }
}

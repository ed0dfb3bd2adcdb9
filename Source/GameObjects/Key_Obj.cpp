/*
 * Shows a ring of small circles around an object, one for each item it takes, and lets the player
 * drop those items on it. A click with empty hands toggles the ring, and taking a listed item in
 * hand shows it too. Update slides mOpening between 0 and 255, and that one value sets the scale,
 * angle and distance of the circles. OnMouseUp and CanTakeItem both ask FindCircle where an item
 * may go. mCircles is built from mApplied in LoadResources, and from then on the two are matched
 * by index.
 */
#include "GameObjects/Key_Obj.h"

#include "GameObjects/GameObjectLevel.h"

#include "Game/GameObj_SelectionManager.h"
#include "Settings/GameTunables.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/core/Debug.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The ring lies in front of the object, its circles in front of the big circle.
constexpr float kBigCircleDepth = 1.5f;
constexpr float kSmallCircleDepth = 1.6f;
constexpr float kMaxOpening = 255.0f;

// 0 also stands for a value that is not given; LoadResources then takes the radius from an image.
float AppFloat(const char* name)
{
    vorn::AppProps* props = vorn::AppProps::Instance();
    return props ? props->GetFloat(name, 0.0f) : 0.0f;
}

float Distance(const TVector2<float>& a, const TVector2<float>& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

Key_Obj::Key_Obj()
    : mBigRadius(AppFloat("Key_ObjBigCircleRadius"))
    , mSmallRadius(AppFloat("Key_ObjSmallCircleRadius"))
{
    mOutlineColor = Zeth::Color(205, 38, 38, 255);
    Zeth::Generator<GameEvent_isSelected>::Connect(this);
}

bool Key_Obj::IsRingShown() const
{
    return (mOpen || mItemInHand) && IsVisible();
}

bool Key_Obj::IsRingActive() const
{
    return IsRingShown() && IsEnabled() && !mFinished;
}

TVector2<float> Key_Obj::Centre() const
{
    return { mPosition.x + mOffset.x, mPosition.y + mOffset.y };
}

// A closed ring has scale 0.35 and a fully open one 1; halfway, at 127.5, it is 0.675.
float Key_Obj::OpeningScale(float opening)
{
    return std::clamp(0.35f + 0.65f * opening / kMaxOpening, 0.0f, 1.0f);
}

TVector2<float> Key_Obj::CircleAt(std::size_t index, float opening) const
{
    // A closing ring also draws in: at scale 0.35 the distance is about 78 less than mRingRadius
    // and the angles are wound back by 117 degrees. mStartAngle is in degrees, but mStep is in
    // radians.
    const float k = OpeningScale(opening);
    // Angle 0 is straight up; angles grow clockwise on the screen.
    const float angle = static_cast<float>(mStartAngle) * kPi / 180.0f + mStep * static_cast<float>(index)
        - kPi * (1.0f - k) - kPi / 2.0f;
    const float radius = static_cast<float>(static_cast<int>(static_cast<float>(mRingRadius) - 120.0f * (1.0f - k)));
    const TVector2<float> centre = Centre();
    return { centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle) };
}

TVector2<float> Key_Obj::CirclePoint(std::size_t index) const
{
    return CircleAt(index, mOpening);
}

bool Key_Obj::IsGlowing() const
{
    // No glow while the ring is open.
    return Collect_Obj::IsGlowing() && !IsRingActive();
}

void Key_Obj::OnDevClick()
{
    if (!vorn::gDeveloperMode)
        return;
    Finish();
    for (const ItemInfo& item : mApplied)
        Zeth::RaiseEvent(GameEvent_setDone { item.name, 0.0f });
}

void Key_Obj::LoadResources()
{
    Collect_Obj::LoadResources();
    const TVector2<float> centre = Centre();
    mBigCircle = RingSprite(RingSprite::Resource("IMAGE_MENU_CIRCLE_BIG"), mPosition.z - kBigCircleDepth);
    mBigCircle.Place(centre.x, centre.y, static_cast<int>(mOpening), OpeningScale(mOpening));
    if (mBigCircle.sprite)
        mGroup->AddChild(mBigCircle.sprite);
    if (mBigRadius == 0.0f)
        mBigRadius = static_cast<float>(mBigCircle.Width());
    if (mSmallRadius == 0.0f) {
        boost::intrusive_ptr<Quodle::Image> found = RingSprite::Resource("IMAGE_MENU_FOUND");
        mSmallRadius = found ? static_cast<float>(found->mWidth) : 0.0f;
    }
    // Built once: ReleaseResources has the circles release their images but keeps the circles
    // themselves, so they last through a reload.
    if (mCircles.empty()) {
        const nstd::string folder = mLevel ? mLevel->GetLevelFolder() : nstd::string();
        for (std::size_t i = 0; i < mApplied.size(); ++i) {
            SmallCirlePtr circle(new SmallCirle);
            // Placed as in the open ring for now; UpdateRing moves them to the current opening.
            const TVector2<float> point = CircleAt(i, kMaxOpening);
            circle->x = point.x;
            circle->y = point.y;
            circle->depth = mPosition.z - kSmallCircleDepth;
            circle->alternate = mApplied[i].alt_img;
            circle->picturePath = folder + mApplied[i].path;
            circle->items.push_back(mApplied[i].name);
            mCircles.push_back(circle);
        }
    }
    for (std::size_t i = 0; i < mCircles.size(); ++i) {
        mGroup->AddChild(mCircles[i]);
        if (mApplied[i].applied)
            mCircles[i]->SetFound(true);
    }
}

void Key_Obj::ReleaseResources()
{
    Collect_Obj::ReleaseResources();
    mBigCircle = RingSprite();
    for (const SmallCirlePtr& circle : mCircles)
        circle->ReleaseImages();
}

void Key_Obj::Update(float dt)
{
    Collect_Obj::Update(dt);
    UpdateRing(dt);
}

void Key_Obj::UpdateRing(float dt)
{
    const float step = gGameTunables.CircleSpeed * dt;
    // Closing runs at the same speed as opening, and the clamp makes the ring rest at either end
    // however long dt is.
    mOpening = std::clamp(mOpening + (IsRingActive() ? step : -step), 0.0f, kMaxOpening);
    const float k = OpeningScale(mOpening);
    const TVector2<float> centre = Centre();
    mBigCircle.Place(centre.x, centre.y, static_cast<int>(mOpening), k);
    for (std::size_t i = 0; i < mCircles.size(); ++i) {
        // Placed anew on every update, so the ring follows the object when mPosition changes.
        const TVector2<float> point = CircleAt(i, mOpening);
        mCircles[i]->Place(point.x, point.y, mOpening, k);
    }
}

void Key_Obj::SaveProgress(Progress& progress) const
{
    Collect_Obj::SaveProgress(progress);
    progress.KeyIsOpened = mOpen;
}

void Key_Obj::LoadProgress(const Progress& progress)
{
    Collect_Obj::LoadProgress(progress);
    mOpen = progress.KeyIsOpened;
}

void Key_Obj::ReadParams(VFS::IOArchive& archive)
{
    Collect_Obj::ReadParams(archive);
    VFS::SerializeAttrib(archive, "angle", mStartAngle);
    VFS::SerializeAttrib(archive, "rad", mRingRadius);
    if (archive.Attrib("offset"))
        archive.Value(mOffset);
    VFS::SerializeAttrib(archive, "step", mStep);
}

void Key_Obj::GetTooltip(nstd::string& text, const TVector2<float>* point) const
{
    Collect_Obj::GetTooltip(text, point);
    if (!point || !IsRingActive())
        return;
    for (std::size_t i = 0; i < mCircles.size(); ++i) {
        if (!IsOnSmallCircle(i, *point))
            continue;
        // The item's name is hidden when the object's own tooltip is.
        const bool shown = mTooltipAdvanced || CurrentDifficulty() == 0;
        text = shown ? mApplied[i].tooltip : nstd::string();
        return;
    }
}

int Key_Obj::GetCursorId() const
{
    // mOnBigCircle is the answer of the last IsOnBigCircle call, so this depends on the hit tests
    // having run before.
    if (IsRingActive() && !mOnBigCircle)
        return -1;
    return Collect_Obj::GetCursorId();
}

bool Key_Obj::OnMouseUp(GameObj_SelectionManager& manager, int button)
{
    if (button != 0) {
        if (vorn::gDeveloperMode)
            OnDevClick();
        return false;
    }
    Selectable* held = manager.GetSelected();
    if (!held) {
        mOpen = !mOpen;
        Click();
        return true;
    }
    // Kept as a copy, since the name is still needed after Collect_Obj::OnMouseUp has dealt with
    // the item.
    const nstd::string itemName = held->GetName();
    const int circle = FindCircle(itemName, manager.GetCursorPos());
    if (circle < 0)
        return false;
    mCircles[static_cast<std::size_t>(circle)]->SetFound(true);
    // Keeps the ring open once the item has left the hand and mItemInHand no longer holds it open.
    mOpen = true;
    const bool used = Collect_Obj::OnMouseUp(manager, 0);
    // The item is used up.
    Zeth::RaiseEvent(GameEvent_setDone { itemName, 0.0f });
    return used;
}

bool Key_Obj::IsOnSmallCircle(std::size_t index, const TVector2<float>& point) const
{
    return Distance(point, CirclePoint(index)) <= mSmallRadius;
}

bool Key_Obj::IsOnBigCircle(const TVector2<float>& point) const
{
    // Remembered for GetCursorId, which gets no point of its own.
    mOnBigCircle = Distance(point, Centre()) <= mBigRadius;
    return mOnBigCircle;
}

bool Key_Obj::IsClickable(const TVector2<float>& point) const
{
    if (!IsEnabled())
        return false;
    if (!IsRingActive())
        return HitTest(point);
    // Found circles are passed over here, but one that overlaps the big circle can still be
    // clicked through it.
    for (std::size_t i = 0; i < mCircles.size(); ++i) {
        if (!mCircles[i]->IsFound() && IsOnSmallCircle(i, point))
            return true;
    }
    return IsOnBigCircle(point);
}

int Key_Obj::FindCircle(const nstd::string& itemName, const TVector2<float>& point) const
{
    // With two circles not yet found, for items A and B, and B in hand: over A's circle alone the
    // answer is -1, over B's or the big circle it is 1, and clear of them but on the object it is
    // 1 too.
    const bool active = IsRingActive();
    const bool onBigCircle = IsOnBigCircle(point);
    bool anyCandidate = false;
    int lastMatch = -1;
    for (std::size_t i = 0; i < mCircles.size(); ++i) {
        // The big circle stands for all the small ones, so an item dropped there goes to its first
        // circle not yet found; a small circle counts only while the ring is active.
        const bool candidate = (active && IsOnSmallCircle(i, point)) || onBigCircle;
        anyCandidate = anyCandidate || candidate;
        if (mCircles[i]->IsFound() || !mCircles[i]->Stands(itemName))
            continue;
        lastMatch = static_cast<int>(i);
        if (candidate)
            return lastMatch;
    }
    // Dropped on another circle: refused. Dropped on the object itself: the item's own circle.
    if (anyCandidate || lastMatch < 0)
        return -1;
    return HitTest(point) ? lastMatch : -1;
}

bool Key_Obj::CanTakeItem(const nstd::string& itemName, const TVector2<float>& point)
{
    return FindCircle(itemName, point) >= 0;
}

void Key_Obj::OnEvent(GameEvent_isSelected& event)
{
    const bool listed = std::any_of(
        mApplied.begin(), mApplied.end(), [&](const ItemInfo& item) { return item.name == event.name; });
    // Other items are ignored, so their events cannot clear the flag for a listed one.
    if (listed)
        mItemInHand = event.selected != 0;
}

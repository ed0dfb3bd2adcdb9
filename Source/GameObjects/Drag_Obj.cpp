/*
 * Turns mouse movement into either a new position or a progress from 0 to 1. ReadParams decides
 * which: an object with animation or state control stays in place and takes its progress from the
 * pointer, any other follows the pointer. OnPress sets the starting point and DragTo then works
 * out each step. Progress changes go through SetProgress, which moves the animation time and
 * enters states, whether they come from dragging, a loaded game, the start value or a newly set
 * picture.
 */
#include "GameObjects/Drag_Obj.h"

#include "GameObjects/ContentErrors.h"
#include "GameObjects/OutlineDrawing.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxRect.h"
#include "vorn/core/Debug.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;
// The developer guide: a mark about every 30 pixels from the object towards the pointer.
constexpr float kGuideStep = 30.0f;
constexpr int kGuideMark = 4;
constexpr std::uint32_t kGuideColor = 0xFFFFFF00u;

} // namespace

void Drag_Obj::ReadParams(VFS::IOArchive& archive)
{
    GameObject::ReadParams(archive);
    bool animation = false;
    bool state = false;
    VFS::SerializeAttrib(archive, "animation_control", animation);
    VFS::SerializeAttrib(archive, "state_control", state);
    if (animation)
        mFlags |= kAnimationControl;
    if (state) {
        mFlags |= kStateControl;
        VFS::SerializeAttrib(archive, "state_range", mStateRange);
    }
    // A control does not move with the pointer, so its position stays a fixed centre or starting
    // point for the progress.
    mControl = animation || state;
    mMoveWithPointer = !mControl;
    if (mControl) {
        nstd::string type;
        VFS::SerializeAttrib(archive, "drag_type", type);
        if (type == "radius_drag")
            mFlags |= kRadiusDrag;
        else if (type == "radius_drag_from_last_point")
            mFlags |= kRadiusDragFromLastPoint;
        else if (type == "linear_drag")
            mFlags |= kLinearDrag;
        VFS::SerializeAttrib(archive, "angle_offset", mAngleOffset);
        bool dontLoad = false;
        if (VFS::SerializeAttrib(archive, "dont_load_progress_from_save", dontLoad) && dontLoad)
            mFlags |= kDontLoadProgress;
    }
    // For a linear drag this is the distance along the pull that takes the progress from 0 to 1.
    const bool length = VFS::SerializeAttrib(archive, "length", mLength);
    VFS::SerializeAttrib(archive, "angle", mDragAngle);
    VFS::SerializeAttrib(archive, "start_progress", mStartProgress);
    if (!length && (mFlags & kLinearDrag) && vorn::gDeveloperMode)
        ShowContentError(mName + ": Parameter \"length\" is not specified on xml file");
}

void Drag_Obj::InitInLevel(GameObjectLevel& level)
{
    GameObject::InitInLevel(level);
    const int states = GetStateCount();
    // Without a range the progress is spread over all states. A given range has its end cut to the
    // states that exist: an end of 8 with 5 states becomes 5.
    const bool given = mStateRange.mX != 0 || mStateRange.mY != 0;
    if (!given || mStateRange.mY > states)
        mStateRange.mY = states;
    FindAnimationControl();
}

void Drag_Obj::FindAnimationControl()
{
    if (!mSceneObject)
        return;
    Zeth::SGxFindVisitorT<Zeth::SGxAnimaControl> find;
    if (Zeth::SGxNodePtr node = mSceneObject->GetNode())
        node->accept(find);
    if (find.found)
        mAnimation = find.found->control;
}

void Drag_Obj::SetSceneObject(const Object_ContainerPtr& sceneObject)
{
    GameObject::SetSceneObject(sceneObject);
    // The picture may come after the resources: it takes the progress then.
    FindAnimationControl();
    SetProgress(mProgress);
}

void Drag_Obj::LoadResources()
{
    GameObject::LoadResources();
    // After LoadProgress the start progress is -1, which SetProgress ignores, so loading resources
    // later does not overwrite the saved progress.
    SetProgress(mStartProgress);
}

void Drag_Obj::SaveProgress(Progress& progress) const
{
    GameObject::SaveProgress(progress);
    const Vector3 position = GetPos();
    progress.X = position.x;
    progress.Y = position.y;
    progress.Z = position.z;
    progress.DragProgress = mProgress;
}

void Drag_Obj::LoadProgress(const Progress& progress)
{
    GameObject::LoadProgress(progress);
    // A saved game does not start from the start progress.
    mStartProgress = -1.0f;
    SetPos(SavedPosition(progress));
    if (!(mFlags & kDontLoadProgress))
        SetProgress(progress.DragProgress);
}

void Drag_Obj::Finish()
{
    GameObject::Finish();
    // The object's own name is given because an empty one would put down whatever is held.
    Zeth::RaiseEvent(GameEvent_SetDeselect { 0.0f, mName });
}

// The angle is measured counter-clockwise from the right, then turned and reversed. With no
// offset, a point to the right has angle 0, which becomes -90, then 270, and gives 1 - 270 / 360 =
// 0.25; straight below gives 0.5 and left 0.75.
float Drag_Obj::ProgressAt(const TVector2<float>& point) const
{
    const Vector3 centre = GetPos();
    const float dx = point.x - centre.x;
    // Upwards positive.
    const float dy = -(point.y - centre.y);
    float angle;
    // Handled apart because the slope would divide by zero; a point exactly on the centre counts
    // as below it.
    if (dx == 0.0f) {
        angle = dy > 0.0f ? 90.0f : 270.0f;
    } else {
        angle = std::atan(dy / dx) * kDegreesPerRadian;
        // atan covers only -90 to 90 degrees, so the left half gains half a turn and the lower
        // right a whole one, giving 0 to 360.
        if (dx < 0.0f)
            angle += 180.0f;
        else if (dy < 0.0f)
            angle += 360.0f;
    }
    // Any angle offset keeps the progress within [0, 1].
    float a = std::fmod(static_cast<float>(mAngleOffset) + angle - 90.0f, 360.0f);
    // fmod keeps the sign of its first argument, so a negative remainder needs one more turn.
    if (a < 0.0f)
        a += 360.0f;
    return 1.0f - a / 360.0f;
}

void Drag_Obj::OnPress(const TVector2<float>& point)
{
    mPressPoint = point;
    mLastPoint = point;
    // DragTo measures the first turn of a wheel from here; without it the wheel would jump when
    // taken.
    mPressProgress = ProgressAt(point);
}

void Drag_Obj::DragTo(const TVector2<float>& point, const TVector2<float>& delta)
{
    if (mFinished)
        return;
    mLastPoint = point;
    if (mControl) {
        float progress = 0.0f;
        if (mFlags & kRadiusDrag) {
            progress = ProgressAt(point);
        } else if (mFlags & kRadiusDragFromLastPoint) {
            // The wheel turns on by the pointer's angular movement and wraps round.
            const float at = ProgressAt(point);
            // Crossing the top needs the wrap: a wheel at 0.5 with the pointer going from 0.95 to
            // 0.05 gives -0.4, then 0.6, a turn of 0.1. Both angles and the old progress lie
            // within 0 to 1, so one correction is enough.
            progress = at - mPressProgress + mProgress;
            mPressProgress = at;
            if (progress > 1.0f)
                progress -= 1.0f;
            else if (progress < 0.0f)
                progress += 1.0f;
        } else if (mFlags & kLinearDrag) {
            // The pointer's offset is projected on the pull direction. Angle 0 pulls towards
            // larger y: with length 200, a pointer 50 further down gives 0.25. Angle 90 pulls
            // towards smaller x.
            const Vector3 position = GetPos();
            const float radians = mDragAngle / kDegreesPerRadian;
            progress = std::clamp(
                (std::cos(radians) * (point.y - position.y) - std::sin(radians) * (point.x - position.x)) / mLength,
                0.0f, 1.0f);
        }
        SetProgress(progress);
    }
    if (mMoveWithPointer) {
        const Vector3 position = GetPos();
        SetPos({ position.x + delta.x, position.y + delta.y, position.z });
    }
}

void Drag_Obj::SetProgress(float progress)
{
    // Written as a negated range test so that NaN, which fails every comparison, is turned away
    // too.
    if (!(progress >= 0.0f && progress <= 1.0f))
        return;
    mProgress = progress;
    if ((mFlags & kAnimationControl) && mAnimation)
        mAnimation->SetTime(progress * std::fabs(mAnimation->end - mAnimation->begin), true);
    const int states = mStateRange.mY;
    if ((mFlags & kStateControl) && !mFinished && GetStateCount() > 1 && states > 0) {
        // With 4 states a progress of 0.5 picks index 2; a progress of 1 would give 4, so the
        // clamp brings it back to 3.
        const int index = std::clamp(static_cast<int>(progress * static_cast<float>(states)), 0, states - 1);
        // Movement within one state's share must not enter that state again.
        if (index != mCurrent) {
            mCurrent = index;
            EnterState();
        }
    }
}

bool Drag_Obj::OnMouseUp(GameObj_SelectionManager& manager, int button)
{
    // Negative coordinates mean that no drag is going on, which stops the guide in DrawOutline.
    mLastPoint = { -1.0f, -1.0f };
    return GameObject::OnMouseUp(manager, button);
}

void Drag_Obj::DrawOutline(Quodle::Graphics& g, const TVector2<int>& offset, bool onlyEnabled)
{
    GameObject::DrawOutline(g, offset, onlyEnabled);
    if (!vorn::gDeveloperMode || mLastPoint.x < 0.0f || mLastPoint.y < 0.0f)
        return;
    const Vector3 from = GetPos();
    const float length = std::hypot(mLastPoint.x - from.x, mLastPoint.y - from.y);
    for (float along = 0.0f; along <= length; along += kGuideStep) {
        // A pointer exactly on the object gives length 0; the loop still runs once and draws a
        // single mark there.
        const float t = length > 0.0f ? along / length : 0.0f;
        const int x = static_cast<int>(from.x + (mLastPoint.x - from.x) * t) + offset.x - kGuideMark / 2;
        const int y = static_cast<int>(from.y + (mLastPoint.y - from.y) * t) + offset.y - kGuideMark / 2;
        DrawOutlineNode(g, new Zeth::SGxRect({ x, y, kGuideMark, kGuideMark }, kGuideColor, kOutlineTopLeft, kGuideColor));
    }
}

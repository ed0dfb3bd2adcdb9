/*
 * Lets the player drag pieces together into groups, and can also solve the puzzle by itself.
 * DragTo moves a piece with its group; on release OnMouseUp turns it, or tries to join it to
 * neighbours and reports a finished puzzle to the level. A skip event starts AutoSolve on the
 * named piece; Update then moves it step by step, and on arrival it sends its neighbours off in
 * turn. Pieces of a group share one Group object through mJoined, and the count of placed pieces
 * lives in the shared JigsawPuzzleInfo.
 */
#include "GameObjects/JigsawPuzzle_Obj.h"

#include "GameObjects/GameObjectLevel.h"

#include "Game/GameObj_SelectionManager.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/IOArchive.h"

#include <algorithm>
#include <cmath>

bool JigsawPuzzle_Obj::sMoved = false;

namespace {

// Angles this close count as equal.
constexpr float kAngleTolerance = 5.0f;
constexpr float kRadiansPerDegree = 0.0174533f;
// Degrees per second of a turn.
constexpr float kTurnSpeed = 450.0f;
// How far ahead of the pointer a dragged piece looks for the puzzle's edge.
constexpr int kLookAhead = 90;
constexpr float kArrived = 2.0f;
constexpr float kDepthPerPiece = 0.01f;

bool Near(float a, float b)
{
    return std::fabs(a - b) < kAngleTolerance;
}

// A full turn counts as none.
bool IsFullTurn(float degrees)
{
    return Near(std::fabs(degrees), 360.0f);
}

// Turned by degrees; on the screen, positive turns are clockwise.
TVector2<float> Turned(float x, float y, float degrees)
{
    const float c = std::cos(degrees * kRadiansPerDegree);
    const float s = std::sin(degrees * kRadiansPerDegree);
    return { x * c - y * s, x * s + y * c };
}

Vector3 TurnedAbout(const Vector3& centre, const Vector3& point, float degrees)
{
    const TVector2<float> turned = Turned(point.x - centre.x, point.y - centre.y, degrees);
    return { centre.x + turned.x, centre.y + turned.y, point.z };
}

// The neighbour offset of an unturned piece as it lies when the piece is turned by a quarter
// turns.
Quodle::TPoint<int> TurnedOffset(const Quodle::TPoint<int>& offset, float angle)
{
    // Agrees with Turned, but in whole numbers: a neighbour 100 to the right, (100, 0), lies at
    // (0, 100), below, after a quarter turn.
    if (Near(angle, 90.0f))
        return { -offset.mY, offset.mX };
    if (Near(angle, 180.0f))
        return { -offset.mX, -offset.mY };
    if (Near(angle, 270.0f))
        return { offset.mY, -offset.mX };
    return offset;
}

// The unit vector from one point towards another; none for a point already there.
TVector2<float> Towards(const Vector3& from, const Vector3& to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::hypot(dx, dy);
    if (length == 0.0f)
        return { 0.0f, 0.0f };
    return { dx / length, dy / length };
}

} // namespace

// A piece is always in a group, at first alone in its own, so mJoined is never null and a group of
// one means nothing is joined.
JigsawPuzzle_Obj::JigsawPuzzle_Obj()
    : mJoined(std::make_shared<Group>())
{
    mJoined->pieces.push_back(this);
}

JigsawPuzzle_Obj::~JigsawPuzzle_Obj()
{
    // The group holds plain pointers, so a piece must take itself out before it goes, or the
    // others would keep a dangling one.
    LeaveGroup();
}

void JigsawPuzzle_Obj::LeaveGroup()
{
    if (mJoined->pieces.size() == 1)
        return;
    vorn::vector<JigsawPuzzle_Obj*>& pieces = mJoined->pieces;
    pieces.erase(std::find(pieces.begin(), pieces.end(), this));
    mJoined = std::make_shared<Group>();
    mJoined->pieces.push_back(this);
}

void JigsawPuzzle_Obj::ReadParams(VFS::IOArchive& archive)
{
    GameObject::ReadParams(archive);
    VFS::SerializeAttrib(archive, "static", mStatic);
    VFS::SerializeAttrib(archive, "jigsaw_angle", mAngle);
}

bool JigsawPuzzle_Obj::LoadFromXml(VFS::IOArchive& archive, GameObjectLevel& level)
{
    if (!archive.IsSection("Neighboor"))
        return GameObject::LoadFromXml(archive, level);
    Neighbour neighbour;
    VFS::SerializeAttrib(archive, "point", neighbour.offset);
    VFS::SerializeAttrib(archive, "name", neighbour.name);
    neighbour.name = QualifyName(neighbour.name, level.GetLevelName());
    mNeighbours.push_back(neighbour);
    return true;
}

void JigsawPuzzle_Obj::SetSceneObject(const Object_ContainerPtr& sceneObject)
{
    const float angle = mAngle;
    mPicture = nullptr;
    GameObject::SetSceneObject(sceneObject);
    // A piece keeps its "jigsaw_angle" where pieces turn.
    if (IsRotationMode())
        SetAngleDegrees(angle);
}

void JigsawPuzzle_Obj::InitInLevel(GameObjectLevel& level)
{
    GameObject::InitInLevel(level);
    mInfo = level.GetJigsawPuzzle();
    if (mInfo && mName == mInfo->autoSolveObjName)
        Zeth::Generator<GameEvent_SkipPoint>::Connect(this);
}

void JigsawPuzzle_Obj::ReleaseResources()
{
    GameObject::ReleaseResources();
    // The picture belongs to the scene object that went.
    mPicture = nullptr;
}

Zeth::SGxNodePtr JigsawPuzzle_Obj::GetPictureNode() const
{
    if (!mPicture && mSceneObject)
        mPicture = mSceneObject->GetInnerNode();
    return mPicture;
}

bool JigsawPuzzle_Obj::HitTest(const TVector2<float>& point) const
{
    if (mCollision || !mSceneObject)
        return GameObject::HitTest(point);
    // Hits follow the turned picture.
    mPicture = mSceneObject->GetInnerNode();
    TVector2<float> tested { 0.0f, 0.0f };
    if (mPicture) {
        const Vector3 s = mSceneObject->GetPosition();
        // The picture turns about the object's position, so the point is turned back instead. For
        // a piece at (100, 100) turned by 90, a pointer at (100, 150) is tested at (150, 100).
        const TVector2<float> turned = Turned(point.x - s.x, point.y - s.y, -mAngle);
        tested = { s.x + turned.x, s.y + turned.y };
    }
    return mSceneObject->HitTest(tested);
}

bool JigsawPuzzle_Obj::IsInPuzzleRect(int x, int y) const
{
    if (!mInfo)
        return false;
    const Quodle::TRect<int>& area = mInfo->rect;
    return area.mX <= x && x < area.mX + area.mWidth && area.mY <= y && y < area.mY + area.mHeight;
}

void JigsawPuzzle_Obj::MoveGroup(float dx, float dy)
{
    // The callers place this piece themselves, so it is left out here; moving it again would
    // double its step.
    for (JigsawPuzzle_Obj* piece : mJoined->pieces) {
        if (piece == this)
            continue;
        const Vector3 position = piece->GetPos();
        piece->SetPos({ position.x + dx, position.y + dy, position.z });
    }
}

void JigsawPuzzle_Obj::DragTo(const TVector2<float>& point, const TVector2<float>& delta)
{
    // A drag is no click: the release does not turn the piece.
    if (IsRotationMode() && (delta.x != 0.0f || delta.y != 0.0f))
        sMoved = true;
    if (mStatic || mRotating)
        return;
    // Looks ahead in the direction of movement, so a piece stops short of the edge. With point.x
    // 500 and delta.x 4 it tests 594; with delta.x -4 it tests 406. An axis that does not move
    // counts as moving forward.
    const int aheadX = static_cast<int>(point.x + delta.x + static_cast<float>(delta.x >= 0.0f ? kLookAhead : -kLookAhead));
    const int aheadY = static_cast<int>(point.y + delta.y + static_cast<float>(delta.y >= 0.0f ? kLookAhead : -kLookAhead));
    if (IsInPuzzleRect(aheadX, aheadY)) {
        const Vector3 position = GetPos();
        SetPos({ position.x + delta.x, position.y + delta.y, position.z });
        MoveGroup(delta.x, delta.y);
        return;
    }
    // Near the edge the piece stays put but is still held while the pointer remains inside and on
    // it; otherwise the drag ends.
    if (IsInPuzzleRect(static_cast<int>(point.x + delta.x), static_cast<int>(point.y + delta.y)) && HitTest(point))
        return;
    if (mLevel)
        mLevel->GetSelectionManager().ResetDrag();
}

bool JigsawPuzzle_Obj::OnMouseUp(GameObj_SelectionManager& manager, int button)
{
    const bool used = GameObject::OnMouseUp(manager, button);
    if (button != 0)
        return used;
    if (IsRotationMode() && !sMoved && !mStatic) {
        Rotate(90.0f);
        sMoved = false;
        return used;
    }
    sMoved = false;
    // The dropped piece tries first; if it snaps to nothing, the rest of its group try until one
    // joins. That join moves the whole group, this piece included.
    if (used && !IsComplete() && !TryJoin(manager)) {
        for (JigsawPuzzle_Obj* piece : GetGroup()) {
            if (piece->TryJoin(manager))
                break;
        }
    }
    if (IsComplete() && mLevel) {
        mLevel->SetAutoCollectInProgress(false);
        mLevel->OnJigsawPuzzleDone();
    }
    return used;
}

JigsawPuzzle_Obj* JigsawPuzzle_Obj::FindPiece(GameObj_SelectionManager& manager, const nstd::string& name) const
{
    return dynamic_cast<JigsawPuzzle_Obj*>(manager.FindCandidate(name));
}

bool JigsawPuzzle_Obj::AnglesMatch(const JigsawPuzzle_Obj& p, const JigsawPuzzle_Obj& q)
{
    if (!p.GetPictureNode() || !q.GetPictureNode())
        return true;
    return Near(p.mAngle, q.mAngle);
}

bool JigsawPuzzle_Obj::TryJoin(GameObj_SelectionManager& manager)
{
    bool joined = false;
    for (Neighbour& record : mNeighbours) {
        if (record.joined)
            continue;
        JigsawPuzzle_Obj* neighbour = FindPiece(manager, record.name);
        if (!neighbour || !AnglesMatch(*this, *neighbour))
            continue;
        // Without a picture a piece joins nothing.
        if (!GetPictureNode())
            return false;
        mPicture = mSceneObject->GetInnerNode();
        const Quodle::TPoint<int> offset = TurnedOffset(record.offset, mAngle);
        const Vector3 here = GetPos();
        const Vector3 there = neighbour->GetPos();
        // The gap between where the neighbour should lie and where it lies. Here at (100, 100)
        // with offset (50, 0) and the neighbour at (155, 98), it is (-5, 2); with a delta of 10
        // this piece moves to (105, 98) and fits.
        const float dx = here.x + static_cast<float>(offset.mX) - there.x;
        const float dy = here.y + static_cast<float>(offset.mY) - there.y;
        const float delta = mInfo ? static_cast<float>(mInfo->delta) : 0.0f;
        if (!(std::fabs(dx) < delta && std::fabs(dy) < delta))
            continue;
        SetPos({ here.x - dx, here.y - dy, here.z });
        // Must come before MergeGroups, while the group holds only pieces that need the shift; the
        // neighbour's group stays where it is. A piece moving by itself shifts alone.
        if (!mAutoMoving)
            MoveGroup(-dx, -dy);
        record.joined = true;
        neighbour->MarkJoined(mName);
        MergeGroups(*neighbour);
        UpdateDepth();
        neighbour->UpdateDepth();
        joined = true;
    }
    return joined;
}

bool JigsawPuzzle_Obj::IsInGroup(const JigsawPuzzle_Obj& piece) const
{
    return mJoined->pieces.size() > 1 && (&piece == this || piece.mJoined == mJoined);
}

// Gives a copy, so a caller may join pieces while walking the list, as OnMouseUp does; TryJoin
// changes the group's own list.
vorn::vector<JigsawPuzzle_Obj*> JigsawPuzzle_Obj::GetGroup() const
{
    vorn::vector<JigsawPuzzle_Obj*> others;
    for (JigsawPuzzle_Obj* piece : mJoined->pieces) {
        if (piece != this)
            others.push_back(piece);
    }
    return others;
}

void JigsawPuzzle_Obj::Unite(JigsawPuzzle_Obj& other)
{
    // Without this the loop below would add to the list it is walking.
    if (other.mJoined == mJoined)
        return;
    // The smaller group moves into the larger, so that joining a whole puzzle stays near-linear.
    std::shared_ptr<Group> into = mJoined;
    // This pointer keeps the old group alive: the loop takes the pieces' pointers away one by one,
    // and the last would otherwise destroy the list during the walk.
    std::shared_ptr<Group> from = other.mJoined;
    if (into->pieces.size() < from->pieces.size())
        std::swap(into, from);
    for (JigsawPuzzle_Obj* piece : from->pieces) {
        piece->mJoined = into;
        into->pieces.push_back(piece);
    }
}

void JigsawPuzzle_Obj::MergeGroups(JigsawPuzzle_Obj& other)
{
    Unite(other);
    vorn::vector<JigsawPuzzle_Obj*>& pieces = mJoined->pieces;
    // One fixed piece fixes the whole group, since DragTo refuses a static piece but MoveGroup
    // would move it along with a loose one.
    if (std::any_of(pieces.begin(), pieces.end(), [](const JigsawPuzzle_Obj* piece) { return piece->mStatic; })) {
        for (JigsawPuzzle_Obj* piece : pieces)
            piece->mStatic = true;
    }
}

void JigsawPuzzle_Obj::UpdateDepth()
{
    if (!mInfo)
        return;
    // Bigger groups lie in front.
    const Vector3 position = GetPos();
    SetPos({ position.x, position.y,
        mInfo->autoSolveObjPos.z + kDepthPerPiece * static_cast<float>(mJoined->pieces.size() - 1) });
}

Quodle::TPoint<int> JigsawPuzzle_Obj::GetNeighbourOffset(const nstd::string& name) const
{
    for (const Neighbour& record : mNeighbours) {
        if (record.name == name)
            return record.offset;
    }
    return { 0, 0 };
}

void JigsawPuzzle_Obj::MarkJoined(const nstd::string& name)
{
    for (Neighbour& record : mNeighbours) {
        if (record.name == name)
            record.joined = true;
    }
}

bool JigsawPuzzle_Obj::IsComplete()
{
    // A negative count would turn into a huge unsigned number, so it is raised to 0; a puzzle with
    // no pieces is never complete.
    const std::size_t count = mInfo ? static_cast<std::size_t>(std::max(mInfo->pieceCount, 0)) : 0;
    const bool complete
        = count > 0 && (mJoined->pieces.size() == count || mInfo->placed == static_cast<std::int32_t>(count));
    // Cleared as soon as it has been seen, so that a solved puzzle is not reported again on
    // account of the same count.
    if (complete)
        mInfo->placed = 0;
    return complete;
}

void JigsawPuzzle_Obj::Rotate(float degrees)
{
    if (mRotating || !GetPictureNode())
        return;
    // A piece standing at 360 starts from 0, so a quarter turn aims at 90 and not at 450.
    const float start = IsFullTurn(mAngle) ? 0.0f : mAngle;
    mTargetAngle = start + degrees;
    mRotating = true;
    mRotationCentre = GetPos();
    // The centre is this piece's own position, so it turns on the spot while the others circle it.
    mRotationStart = mRotationCentre;
    // The whole group turns about the clicked piece.
    for (JigsawPuzzle_Obj* piece : GetGroup()) {
        if (!piece->GetPictureNode())
            continue;
        piece->mTargetAngle = mTargetAngle;
        piece->mRotating = true;
        piece->mRotationStart = piece->GetPos();
        piece->mRotationCentre = mRotationCentre;
    }
}

Vector3 JigsawPuzzle_Obj::RotationEnd() const
{
    const Vector3 end = TurnedAbout(mRotationCentre, mRotationStart, 90.0f);
    return { end.x, end.y, GetPos().z };
}

void JigsawPuzzle_Obj::RotationStep(float dt)
{
    // At 450 degrees per second a quarter turn takes 0.2 seconds. With a dt of 0.02 each step is 9
    // degrees, and the turn ends when the angle reaches or passes the target.
    const float step = kTurnSpeed * dt;
    SetAngleDegrees(mAngle + step);
    SetPos(TurnedAbout(mRotationCentre, GetPos(), step));
    if (mTargetAngle > mAngle)
        return;
    // A turn from 270 aims at 360 and is stored as 0, so AnglesMatch sees it as equal to an
    // unturned piece.
    if (IsFullTurn(mTargetAngle)) {
        mTargetAngle = 0.0f;
        SetAngleDegrees(0.0f);
    } else {
        SetAngleDegrees(mTargetAngle);
    }
    mRotating = false;
    // Worked out anew from the starting point, so rounding and a last step that went too far leave
    // no trace in the position.
    SetPos(RotationEnd());
    if (mAutoSolveMark)
        mAutoMoving = true;
}

bool JigsawPuzzle_Obj::HasReachedTarget(const Vector3& position, const Vector3& target, const TVector2<float>& direction)
{
    if (std::fabs(target.x - position.x) < kArrived && std::fabs(target.y - position.y) < kArrived)
        return true;
    // A fast piece can step over the small zone around the target, so passing it on either axis
    // counts too: moving right from 95 to 105 with the target at 100 is an arrival.
    if ((direction.x > 0.0f && position.x > target.x) || (direction.x < 0.0f && position.x < target.x))
        return true;
    return (direction.y > 0.0f && position.y > target.y) || (direction.y < 0.0f && position.y < target.y);
}

void JigsawPuzzle_Obj::Update(float dt)
{
    GameObject::Update(dt);
    if (!mInfo)
        return;
    if (IsRotationMode() && mRotating && GetPictureNode())
        RotationStep(dt);
    if (!mAutoMoving)
        return;
    const Vector3 position = GetPos();
    const float step = static_cast<float>(mInfo->speed) * dt;
    const Vector3 moved { position.x + mDirection.x * step, position.y + mDirection.y * step, position.z };
    SetPos(moved);
    if (!HasReachedTarget(moved, mTarget, mDirection))
        return;
    mStatic = true;
    mAutoMoving = false;
    ++mInfo->placed;
    SetPos(mTarget);
    AutoSolveNeighbours();
    if (IsComplete() && mLevel)
        mLevel->OnJigsawPuzzleDone();
}

void JigsawPuzzle_Obj::OnEvent(GameEvent_SkipPoint& event)
{
    if (!mLevel || event.level_name != mLevel->GetLevelName())
        return;
    mLevel->SetAutoCollectInProgress(true);
    AutoSolve();
    Zeth::Subscriber<GameEvent_SkipPoint>::DisconnectAll();
}

void JigsawPuzzle_Obj::StartAutoSolve(const Vector3& target)
{
    mAutoSolveMark = true;
    mTarget = target;
    // Reckoned before any turn; turning about its own position leaves the piece in place, so the
    // direction stays right.
    mDirection = Towards(GetPos(), mTarget);
    // A piece at 90 turns by 270 to 360, which RotationStep stores as 0, and only then starts
    // moving, because the offsets hold for unturned pieces.
    if (GetPictureNode() && std::fabs(mAngle) > kAngleTolerance)
        Rotate(360.0f - std::fabs(mAngle));
    else
        mAutoMoving = true;
}

void JigsawPuzzle_Obj::AutoSolve()
{
    if (!mLevel || !mInfo)
        return;
    JigsawPuzzle_Obj* first = FindPiece(mLevel->GetSelectionManager(), mInfo->autoSolveObjName);
    if (!first)
        return;
    first->StartAutoSolve({ mInfo->autoSolveObjPos.x, mInfo->autoSolveObjPos.y, first->GetPos().z });
}

void JigsawPuzzle_Obj::AutoSolveNeighbours()
{
    if (!mLevel)
        return;
    const Vector3 here = GetPos();
    for (const Neighbour& record : mNeighbours) {
        JigsawPuzzle_Obj* neighbour = FindPiece(mLevel->GetSelectionManager(), record.name);
        if (!neighbour || neighbour->mAutoSolveMark)
            continue;
        // The neighbour's record gives this piece as seen from it, so its own place is here minus
        // that offset: from (400, 300) with (-80, 0) it is (480, 300).
        const Quodle::TPoint<int> offset = neighbour->GetNeighbourOffset(mName);
        neighbour->StartAutoSolve({ here.x - static_cast<float>(offset.mX), here.y - static_cast<float>(offset.mY),
            neighbour->GetPos().z });
    }
}

void JigsawPuzzle_Obj::SaveProgress(Progress& progress) const
{
    GameObject::SaveProgress(progress);
    if (mSceneObject)
        progress.SavePos = true;
    for (const Neighbour& record : mNeighbours)
        progress.Neighboors.push_back(JigsawNeighbour { record.name, record.offset, record.joined });
    for (const JigsawPuzzle_Obj* piece : GetGroup())
        progress.JigsawPuzzleObjs.push_back(piece->GetName());
    // During an auto-solve pieces are fixed as they arrive, so the flag would not be the player's
    // own state and is not written.
    if (!mLevel || !mLevel->IsAutoCollectInProgress())
        progress.Static = mStatic;
    if (!mRotating)
        return;
    // A turning piece is saved as it will lie when the turn ends.
    progress.Angle = IsFullTurn(mTargetAngle) ? 0.0f : mTargetAngle;
    if (mSceneObject) {
        const Vector3 end = RotationEnd();
        progress.X = end.x;
        progress.Y = end.y;
    }
}

void JigsawPuzzle_Obj::LoadProgress(const Progress& progress)
{
    GameObject::LoadProgress(progress);
    mNeighbours.clear();
    for (const JigsawNeighbour& saved : progress.Neighboors)
        mNeighbours.push_back(Neighbour { saved.Id, saved.Point, saved.Connected });
    LeaveGroup();
    if (mLevel) {
        for (const nstd::string& name : progress.JigsawPuzzleObjs) {
            // Unite, unlike MergeGroups, leaves the static flags alone; outside an auto-solve they
            // come from the save below.
            if (JigsawPuzzle_Obj* piece = FindPiece(mLevel->GetSelectionManager(), name))
                Unite(*piece);
        }
    }
    const bool autoCollect = mLevel && mLevel->IsAutoCollectInProgress();
    if (autoCollect)
        mAutoSolveMark = false;
    else
        mStatic = progress.Static;
    // Position and angle have to be back before AutoSolve, which works out its direction and turn
    // from them.
    SetPos(SavedPosition(progress));
    SetAngleDegrees(progress.Angle);
    if (autoCollect) {
        // An interrupted auto-solve goes on.
        if (mInfo)
            mInfo->placed = 0;
        // Starts over from the named piece, which is why placed was set to 0 and the mark cleared
        // above.
        AutoSolve();
    }
}

/*
 * Runs a hint as a small state machine that Start sets up and Update advances. Start copies the
 * point's rectangles and picks a marker by kind; a delayed point, or an item the belt pack must
 * first bring up, is held back until Update has counted the time down. From then on the state
 * decides what the elapsed time means: source marker, moving spark or target marker. What shows
 * hangs in the front group, which Update empties whenever the state is idle, so Update has to keep
 * running for a hint to end.
 */
#include "Game/Hint.h"

#include "GameObjects/GameEvent.h"
#include "Settings/GameTunables.h"
#include "gamelib/AppProperty.h"
#include "gamelib/LoadXmlObjectOnce.h"

#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/core/Generator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kParticleDepth = -10000.0f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Which way the jump cursor points, in degrees; straight up for any other cursor.
float JumpAngle(std::uint32_t cursor)
{
    const Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance();
    if (!app)
        return 0.0f;
    struct Direction {
        const char* cursor;
        float degrees;
    };
    static const Direction directions[] = {
        { "CURSOR_JUMP_RIGHT_UP", 45.0f },
        { "CURSOR_JUMP_RIGHT", 90.0f },
        { "CURSOR_JUMP_RIGHT_DOWN", 135.0f },
        { "CURSOR_JUMP_DOWN", 180.0f },
        { "CURSOR_JUMP_LEFT_DOWN", 225.0f },
        { "CURSOR_JUMP_LEFT", 270.0f },
        { "CURSOR_JUMP_LEFT_UP", 315.0f },
    };
    // The table has no entry for straight up, which shares the zero result with cursors that are
    // not jumps.
    for (const Direction& direction : directions) {
        if (app->GetCursorIndex(direction.cursor) == static_cast<int>(cursor))
            return direction.degrees;
    }
    return 0.0f;
}

// Steps toward the goal by at most step; a coordinate on its goal stays.
float Toward(float value, float goal, float step)
{
    // A step past the goal is cut to it: 98 toward 100 by 5 gives 100. Equal values take the
    // second branch, where the maximum gives the goal back. The step must not be negative.
    return value < goal ? std::min(value + step, goal) : std::max(value - step, goal);
}

void StopEmitting(const boost::intrusive_ptr<Zeth::SGxPSys>& node)
{
    // The node is only told to stop; it stays in the front group until that is cleared.
    if (node)
        node->stopped = true;
}

void ScaledRect(const HintPoint& point, float radius, float (&rect)[4])
{
    // Only the size is scaled, never the place: at radius 1.5 a width of 40 becomes 60.
    rect[0] = point.x;
    rect[1] = point.y;
    rect[2] = point.w * radius;
    rect[3] = point.h * radius;
}

} // namespace

Hint::Hint()
    : frontGroup(new Zeth::SGxVecGroup)
    , backGroup(new Zeth::SGxVecGroup)
    , trackSystem(Zeth::GetPSystem("PS_HINT_TRACK"))
    , simpleSystem(Zeth::GetPSystem("PS_HINT_SIMPLE"))
    , keySystem(Zeth::GetPSystem("PS_HINT_KEY"))
    , jumpSystem(Zeth::GetPSystem("PS_HINT_JUMP"))
    , showTime(gamelib::PropertyFloat("HintShowView", 0.8f))
    , newShowTime(gamelib::PropertyFloat("NewHintShowView", 1.0f))
    , radius(gGameTunables.HintRadius)
    , newHint(gamelib::PropertyBool("NewHint", true))
{
}

void Hint::Reset()
{
    frontGroup->RemoveAllChildren();
    backGroup->RemoveAllChildren();
    StopEmitting(trackNode);
    StopEmitting(sourceNode);
    StopEmitting(targetNode);
    state = kIdle;
    time = 0.0f;
}

float ShowBeltPackItem(const nstd::string& id)
{
    GameEvent_BeltPack show;
    show.action = 0;
    show.id = id;
    // The belt pack answers through the same event: Raise hands it back with the delay filled in.
    return Zeth::Generator<GameEvent_BeltPack>::Raise(show).delay;
}

void Hint::Start(const HintPointPtr& point, bool hiddenObject)
{
    // A null point leaves the current hint showing, since this test comes before the reset.
    if (!point)
        return;
    Reset();
    hiddenObjectLevel = hiddenObject;
    if (point->delay > 0.0f) {
        pending = point;
        return;
    }
    ScaledRect(*point, radius, target);
    switch (point->kind) {
    case HintPoint::kTwoPoints: {
        HintPointPtr from;
        point->GetSource(from);
        if (from)
            ScaledRect(*from, radius, source);
        const nstd::string item = from ? BeltPackItemId(from->name) : nstd::string();
        if (useHintObjects && !item.empty()) {
            waitTime = 0.0f;
            waitTarget = ShowBeltPackItem(item);
            // With no delay the two wait times are equal, which Update reads as no wait at all, so
            // the track has to start here.
            if (waitTarget == 0.0f)
                ShowTrack();
        } else {
            ShowTrack();
        }
        break;
    }
    case HintPoint::kKey:
        ShowKey();
        break;
    case HintPoint::kCharacter:
        ShowSimple();
        break;
    case HintPoint::kJump:
        jumpCursor = point->jumpCursor;
        ShowJump();
        break;
    default:
        break;
    }
}

void Hint::Update(float seconds)
{
    if (pending) {
        // The countdown changes the point itself. Once its delay is below zero, the second Start
        // no longer takes the waiting branch and shows the point.
        pending->delay -= seconds;
        if (pending->delay < 0.0f) {
            HintPointPtr due = pending;
            // Cleared before Start, which may store a waiting point of its own; the local pointer
            // keeps this one alive meanwhile.
            pending.reset();
            Start(due, false);
        }
    }
    // Unequal times mean a wait is running. The clamp lands exactly on the target: a wait of 0.5
    // in steps of 0.3 goes to 0.3, then 0.5, and the track starts. The state stays idle meanwhile,
    // so IsIdle is true during the wait.
    if (waitTarget != waitTime) {
        waitTime = std::clamp(waitTime + seconds, 0.0f, waitTarget);
        if (waitTime == waitTarget) {
            waitTime = 0.0f;
            waitTarget = 0.0f;
            ShowTrack();
        }
    }
    switch (state) {
    case kSourceShown:
        time = std::min(time + seconds, showTime);
        if (time == showTime) {
            time = 0.0f;
            state = kTravelling;
            StopEmitting(sourceNode);
            const float spark[4] = { source[0], source[1], 5.0f, 5.0f };
            trackNode = Emit(trackSystem, spark);
        }
        break;
    case kTravelling:
        MoveTrack(seconds);
        break;
    case kTargetShown: {
        const float length = HintObjectsOn() ? newShowTime : showTime;
        time = std::min(time + seconds, length);
        if (time == length) {
            time = 0.0f;
            state = kIdle;
            StopEmitting(targetNode);
        }
        break;
    }
    default:
        break;
    }
    // Tested after the switch, so a marker that ran out in this call is removed in the same call.
    if (state == kIdle) {
        hintObject.reset();
        frontGroup->RemoveAllChildren();
    }
}

void Hint::ShowTrack()
{
    // Outside hidden-object levels the source is skipped and the target is marked at once.
    if (!hiddenObjectLevel) {
        ShowKey();
        return;
    }
    // On one horizontal line the spark moves only along x; from the target itself it has
    // nowhere to go and arrives at once.
    const float dx = source[0] - target[0];
    const float dy = source[1] - target[1];
    slope = dy != 0.0f ? std::fabs(dx / dy) : dx != 0.0f ? INFINITY : 0.0f;
    if (HintObjectsOn())
        PlaceHintObject(source[0], source[1], 0.0f, false);
    else
        sourceNode = Emit(simpleSystem, source);
    state = kSourceShown;
    time = 0.0f;
}

void Hint::ShowKey()
{
    ShowTarget(kKeyMarker);
}

void Hint::ShowSimple()
{
    ShowTarget(kSimpleMarker);
}

void Hint::ShowJump()
{
    ShowTarget(kJumpMarker);
}

void Hint::ShowTarget(Marker marker)
{
    time = 0.0f;
    state = kTargetShown;
    if (HintObjectsOn()) {
        // With hint objects the key and simple markers look the same; only a jump has its own
        // picture, turned by jumpCursor, which must be set beforehand.
        PlaceHintObject(target[0], target[1], 0.0f, marker == kJumpMarker);
        return;
    }
    const Zeth::ParticleDefinitionPtr& system
        = marker == kKeyMarker ? keySystem : marker == kSimpleMarker ? simpleSystem : jumpSystem;
    targetNode = Emit(system, target);
}

void Hint::MoveTrack(float seconds)
{
    // Emit gives null when the particle system is missing; the hint then ends here, as no spark
    // could ever arrive.
    if (!trackNode) {
        state = kIdle;
        return;
    }
    // From 100,100 to 400,200 the slope is 3. At 300.5 a second, 0.02 seconds give a step of 6.01,
    // so x moves 6.01 and y about 2. Both then reach the target together.
    const float step = speed * seconds;
    TVector2<float> at = trackNode->position;
    // The spark moves the full step along the longer way and its share along the other.
    if (slope <= 1.0f) {
        at.x = Toward(at.x, target[0], slope * step);
        at.y = Toward(at.y, target[1], step);
    } else {
        at.x = Toward(at.x, target[0], step);
        at.y = Toward(at.y, target[1], step / slope);
    }
    trackNode->position = at;
    // Arrival means closer than one step on both axes, so the spark need not hit the target
    // exactly.
    if (std::fabs(at.x - target[0]) < step && std::fabs(at.y - target[1]) < step) {
        time = 0.0f;
        StopEmitting(trackNode);
        ShowKey();
    }
}

void Hint::PlaceHintObject(float x, float y, float z, bool jump)
{
    hintObject.reset();
    Zeth::SGxNodePtr node;
    VFS::LoadXmlObjectOnce(node, jump ? "objs/Hint/JumpHint.obj.xml" : "objs/Hint/Hint.obj.xml",
        Quodle::ResourceManager::Instance());
    if (!node)
        return;
    // The turn is wrapped inside the position node, so the arrow turns about its own origin and
    // not about the screen's. An angle of 90 degrees becomes about 1.57 radians.
    if (jump)
        node = new Zeth::SGx2dScreenOri(node, JumpAngle(jumpCursor) * kRadiansPerDegree);
    hintObject = new Zeth::SGxPosition(Vector3 { x, y, z }, node);
    frontGroup->AddChild(hintObject);
}

boost::intrusive_ptr<Zeth::SGxPSys> Hint::Emit(const Zeth::ParticleDefinitionPtr& system, const float (&area)[4])
{
    if (!system)
        return nullptr;
    boost::intrusive_ptr<Zeth::SGxPSys> node(new Zeth::SGxPSys(*system, { area[0], area[1] }, kParticleDepth));
    // The first two area values place the node and the last two size its emitter; an emitter
    // without a shape ignores the size.
    if (node->definition.emitter.shape)
        node->definition.emitter.shape->SetSize(area[2], area[3]);
    frontGroup->AddChild(node);
    return node;
}

bool Zopan::Tick(float seconds)
{
    elapsed += seconds;
    // With a first time of 10 and a later time of 30, exactly 10 seconds is still too early. Any
    // excess is dropped when the timer restarts, so the next wait is again a full 30. Nothing is
    // shown here; the caller acts on the result.
    if (elapsed <= (firedOnce ? hintTime : firstHintTime))
        return false;
    elapsed = 0.0f;
    firedOnce = true;
    return true;
}

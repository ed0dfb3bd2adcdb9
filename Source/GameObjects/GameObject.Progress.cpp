// What a game object keeps in the player's saved game, and how it takes it back.

#include "GameObjects/GameObject.h"

#include "GameObjects/ContentErrors.h"

#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"

#include <algorithm>
#include <utility>

namespace {

// The innermost RefusedPositions alive on this thread, or null when there is none. The constructor
// and destructor keep it up to date, so nested ones must end in reverse order.
thread_local GameObject::RefusedPositions* tRefusedPositions = nullptr;

// The most objects a message about refused positions names; it counts the rest.
constexpr std::size_t kNamedRefusals = 10;

// Marks the entries whose names the saved list holds; names no longer in the object are ignored.
void MarkApplied(vorn::vector<GameObject::ItemInfo>& items, const vorn::vector<nstd::string>& names)
{
    for (const nstd::string& name : names) {
        for (GameObject::ItemInfo& item : items) {
            if (item.name == name)
                item.applied = true;
        }
    }
}

void AppliedNames(const vorn::vector<GameObject::ItemInfo>& items, vorn::vector<nstd::string>& names)
{
    for (const GameObject::ItemInfo& item : items) {
        if (item.applied)
            names.push_back(item.name);
    }
}

template <class T> void Append(vorn::vector<T>& to, const vorn::vector<T>& from)
{
    for (const T& entry : from)
        to.push_back(entry);
}

} // namespace

// State holds either a state's index or one of two special values, kWaitingForLinks and kFinished;
// LoadProgress tells the three cases apart by it.
void GameObject::SaveProgress(Progress& progress) const
{
    progress = Progress();
    progress.Id = GetShortName();
    // Empty mLinks with mLinksActive still set means each link has come right and the object is
    // only counting down mLinksDelay, so the delay is written just then.
    if (mLinksActive) {
        progress.State = kWaitingForLinks;
        if (mLinks.empty())
            progress.LinkDelay = mLinksDelay;
        for (const LinkInfo& link : mLinks)
            progress.Links.push_back(ObjectLink { link.name, link.right });
    } else {
        progress.State = mFinished ? kFinished : mCurrent;
    }
    for (const GameAnimaPtr& anima : mAnimas) {
        GameAnima::State state;
        if (anima->SaveState(state))
            progress.Animas.push_back(state);
    }
    AppliedNames(mApplied, progress.AppliedObjs);
    AppliedNames(mHover, progress.ME_AppliedObjs);
    // Update takes the elapsed time off the queued entries themselves, so these copies carry the
    // delay that is left, not the full one.
    progress.GE_ChangeStates = mPendingStates;
    progress.GE_SetDones = mPendingDones;
    progress.GE_Animas = mPendingAnimations;
    progress.DelayedSounds = mSounds.GetDelayed();
    progress.LoopedSounds = mSounds.GetLooped();
    progress.SavePos = mTransformTaken;
    progress.X = mPosition.x;
    progress.Y = mPosition.y;
    progress.Z = mPosition.z;
    progress.Angle = mAngle;
    progress.ScaleX = mScale.x;
    progress.ScaleY = mScale.y;
    progress.Color = GetColor();
}

// Expects the object to have its states, links and item lists already, since the saved entries are
// matched against them by index or name.
void GameObject::LoadProgress(const Progress& progress)
{
    // Kept because RestoreAnimaStates reads it, here and again from AttachAnimas, where the
    // argument is out of reach.
    mProgress = progress;
    mSounds.SetDelayed(progress.DelayedSounds);
    mSounds.SetLooped(progress.LoopedSounds);
    if (progress.State == kWaitingForLinks) {
        mLinksActive = true;
        // A positive delay stands for links that were already done. Emptying mLinks makes Update
        // resume the countdown, so a saved 1.5 runs out before state 0 is entered.
        if (progress.LinkDelay > 0.0f) {
            static_cast<Zeth::Subscriber<GameEvent_setRight>*>(this)->DisconnectAll();
            mLinks.clear();
            mLinksDelay = progress.LinkDelay;
        } else {
            // Links are paired by name; one the saved game lacks keeps the flag it has.
            for (const ObjectLink& saved : progress.Links) {
                for (LinkInfo& link : mLinks) {
                    if (link.name == saved.Name)
                        link.right = saved.Right;
                }
            }
        }
    } else {
        mLinks.clear();
        mLinksActive = false;
        static_cast<Zeth::Subscriber<GameEvent_setRight>*>(this)->DisconnectAll();
        // Restoring a state is no entry into it: no reaction runs.
        mFirstStateExecute = false;
        // With 3 states the saved indexes 0 to 2 are taken as they are, while 3, or a negative
        // value without a meaning of its own, falls to the last branch.
        if (progress.State == kFinished) {
            Finish();
        } else if (progress.State >= 0 && progress.State < GetStateCount()) {
            ChangeStateByIndex(progress.State);
        } else if (GetStateCount() > 0) {
            // A saved game of content that had more states: the first state is taken, so that the
            // object's next change runs its reaction as it should.
            GAME_DEVELOPER_MESSAGE(vorn::Format(
                "%s: the saved state %d is not one of its states", mName.c_str(), progress.State));
            ChangeStateByIndex(0);
        }
    }
    MarkApplied(mApplied, progress.AppliedObjs);
    MarkApplied(mHover, progress.ME_AppliedObjs);
    Append(mPendingStates, progress.GE_ChangeStates);
    Append(mPendingDones, progress.GE_SetDones);
    Append(mPendingAnimations, progress.GE_Animas);
    RestoreAnimaStates();
    if (!progress.IsPositionUsable()) {
        const nstd::string refusal = vorn::Format(
            "%s: the saved position %g %g %g is no place on the screen; the level's position is kept",
            mName.c_str(), progress.X, progress.Y, progress.Z);
        // With a RefusedPositions alive on this thread the name joins its one closing message and
        // just a log line is written here; without one the message goes out at once.
        if (RefusedPositions::Gather(mName))
            VORN_LOG(refusal.c_str());
        else
            GAME_DEVELOPER_MESSAGE(refusal);
    }
    // Without SavePos the level's own transform stays. With it, an unusable position is replaced
    // through SavedPosition, while angle, scale and colour are still restored.
    if (progress.SavePos) {
        SetPos(SavedPosition(progress));
        SetAngleDegrees(progress.Angle);
        SetScale({ progress.ScaleX, progress.ScaleY });
        SetColor(progress.Color);
        mTransformTaken = true;
    }
}

GameObject::RefusedPositions::RefusedPositions(const nstd::string& location)
    : mLocation(location)
    , mOuter(std::exchange(tRefusedPositions, this))
{
}

GameObject::RefusedPositions::~RefusedPositions()
{
    // The outer collector is put back first, so the early return below cannot leave a pointer to
    // this dying object.
    tRefusedPositions = mOuter;
    if (mObjects.empty())
        return;
    nstd::string names;
    // Twelve refused objects give ten names joined by commas, then " and 2 more".
    for (std::size_t i = 0; i < mObjects.size() && i < kNamedRefusals; ++i)
        names += (i == 0 ? "" : ", ") + mObjects[i];
    if (mObjects.size() > kNamedRefusals)
        names += vorn::Format(" and %zu more", mObjects.size() - kNamedRefusals);
    GAME_DEVELOPER_MESSAGE(
        vorn::Format("%s: the saved positions of %zu object(s) are no place on the screen (%s); "
                     "their levels' positions are kept",
            mLocation.c_str(), mObjects.size(), names.c_str()));
}

bool GameObject::RefusedPositions::Gather(const nstd::string& object)
{
    if (!tRefusedPositions)
        return false;
    tRefusedPositions->mObjects.push_back(object);
    return true;
}

Vector3 GameObject::SavedPosition(const Progress& progress) const
{
    return progress.IsPositionUsable() ? Vector3 { progress.X, progress.Y, progress.Z } : mPosition;
}

void GameObject::RestoreAnimaStates()
{
    for (const GameAnima::State& state : mProgress.Animas) {
        if (GameAnima* anima = FindAnima(state.id))
            anima->RestoreState(state);
    }
}

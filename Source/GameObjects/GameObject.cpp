/*
 * Runs a game object through its states: which one is current, what entering it changes, and how
 * clicks, hovering, items and events from other objects lead to named reactions. State changes
 * pass through EnterState and the end through Finish and SetDone, which set the flags, tell the
 * linked objects and run the matching reaction. Events with a delay wait in queues that Update
 * drains. An object with links stays out of its states until all of them are right, then enters
 * state 0. Once mFinished is set, no further state is entered.
 */
#include "GameObjects/GameObject.h"

#include "GameObjects/Degrees.h"
#include "GameObjects/GameObjectCloseUp.h"
#include "GameObjects/GameObjectLevel.h"

#include "Settings/GameTunables.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/misc/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// Shared by all objects: while set, ExecuteReaction does nothing, yet states, visibility and
// rightness still change and are still announced.
bool GameObject::sSuppressReactions = false;

namespace {

constexpr std::uint32_t kDefaultOutlineColor = 0xFF6A5ACD;

// Takes the entries whose delay has run out, in order, and keeps the others in theirs.
template <class T> vorn::vector<T> TakeDue(vorn::vector<T>& queue, float dt)
{
    vorn::vector<T> due;
    // Kept entries slide down over the taken ones. Delays 0.1, 0.5 and 0.2 with a step of 0.2 give
    // the first and third as due and leave 0.3 in the queue. The caller works on the returned
    // copy, so an action may queue new entries meanwhile.
    auto kept = queue.begin();
    for (T& entry : queue) {
        entry.delay -= dt;
        if (entry.delay <= 0.0f)
            due.push_back(entry);
        else
            *kept++ = entry;
    }
    queue.erase(kept, queue.end());
    return due;
}

} // namespace

GameObject::GameObject()
    : mGroup(new Zeth::SGxVecGroup)
    , mOutlineColor(kDefaultOutlineColor)
{
}

GameObject::~GameObject() = default;

bool GameObject::HitTest(const TVector2<float>& point) const
{
    if (mCollision) {
        // The shapes lie on integer places: a point beyond them (or NaN, from a degenerate
        // transform) hits none.
        constexpr float kReach = 2.0e9f;
        // Written as a negated test because every ordered comparison with NaN is false. The limit
        // lies under the largest int, about 2.147e9, so the casts below stay defined.
        if (!(std::fabs(point.x) < kReach && std::fabs(point.y) < kReach))
            return false;
        return mCollision->shapes.HitTest({ static_cast<int>(point.x), static_cast<int>(point.y) });
    }
    return mSceneObject && mSceneObject->HitTest(point);
}

bool GameObject::IsGlowing() const
{
    return mHovered && mGlowReady;
}

float GameObject::GetFadeFactor() const
{
    // One timer serves both directions. Half a unit into a fade-out of 2, progress is 0.25 and the
    // factor 0.75; a period of zero gives 1 or 0 at once.
    float period = mVisible ? mFadeInPeriod : mFadeOutPeriod;
    float progress = period > 0.0f ? mFadeTimer / period : 1.0f;
    return mVisible ? progress : 1.0f - progress;
}

void GameObject::UpdateFade(float dt)
{
    float period = mVisible ? mFadeInPeriod : mFadeOutPeriod;
    mFadeTimer = std::clamp(mFadeTimer + dt, 0.0f, std::max(period, 0.0f));
    // The fade owns the alpha: a value put there by SetColor lasts until the next call.
    if (mColorNode)
        mColorNode->value.alpha = static_cast<std::int32_t>(GetFadeFactor() * 255.0f);
}

void GameObject::OnDevClick()
{
    vorn::AppProps* props = vorn::AppProps::Instance();
    if (props && props->GetBool("RightClickKillObject", false))
        Finish();
}

bool GameObject::IsEnabled() const
{
    // A container held open disables the object without touching mEnable, so the state's own
    // setting is back when it closes.
    return mEnable && !mLeaveSuppressed;
}

bool GameObject::IsVisible() const
{
    return mVisible;
}

bool GameObject::IsDisposable() const
{
    return false;
}

void GameObject::SetSourcePath(nstd::string) { }

void GameObject::JoinLevel(GameObjectLevel& level, Zeth::Generator<GameEvent_ChangeState>& changeStates,
    Zeth::Generator<GameEvent_setDone>& setDones, Zeth::Generator<gamelib::event::GameUpdate>& update,
    Zeth::Generator<gamelib::event::GameUpdate>& globalUpdate)
{
    changeStates.Subscribe(this, 0);
    setDones.Subscribe(this, 0);
    InitInLevel(level);
    (mGlobalUpdate ? globalUpdate : update).Subscribe(this, 0);
}

bool GameObject::IsAddressedBy(const nstd::string& target) const
{
    return !mFinished && mIncoming && !mLinksActive && target == mName && (!mIncomingOnlyInLevel || mLevelActive);
}

void GameObject::OnEvent(GameEvent_ChangeState& event)
{
    // Asked on arrival only: a delayed event is not tested again when it falls due, even if
    // mIncoming has changed by then.
    if (!IsAddressedBy(event.obj_name))
        return;
    if (event.delay <= 0.0f)
        ApplyChangeState(event);
    else
        mPendingStates.push_back(event);
}

void GameObject::OnEvent(GameEvent_setDone& event)
{
    if (!IsAddressedBy(event.obj_name))
        return;
    if (event.delay <= 0.0f)
        Finish();
    else
        mPendingDones.push_back(event);
}

void GameObject::ApplyChangeState(const GameEvent_ChangeState& event)
{
    if (!event.state_name.empty()) {
        if (mGotoSameState || event.state_name != GetStateName())
            ChangeStateByName(event.state_name);
        return;
    }
    if (mStates.empty())
        return;
    // Each step wraps past either end, so the whole move is one modular step.
    std::int64_t count = static_cast<std::int64_t>(mStates.size());
    // The remainder takes the sign of the dividend, so count is added and the modulo repeated:
    // with 3 states, current 0 and offset -4, -1 becomes 2.
    std::int64_t target = ((mCurrent + static_cast<std::int64_t>(event.offset)) % count + count) % count;
    if (mGotoSameState || target != mCurrent)
        ChangeStateByIndex(static_cast<int>(target));
}

// Enters the state even when it is already current; SetStateByIndex and ApplyChangeState compare
// first, unless mGotoSameState is set.
void GameObject::ChangeStateByIndex(int index)
{
    if (mFinished || index < 0 || index >= GetStateCount())
        return;
    mCurrent = index;
    EnterState();
}

void GameObject::ChangeStateByName(const nstd::string& name)
{
    // The search goes on after a match, so states sharing a name are entered one after another,
    // until a reaction finishes the object.
    for (int i = 0; i < GetStateCount() && !mFinished; ++i) {
        if (mStates[static_cast<std::size_t>(i)].name == name) {
            mCurrent = i;
            EnterState();
        }
    }
}

void GameObject::SetStateByIndex(int index)
{
    if (mGotoSameState || index != mCurrent)
        ChangeStateByIndex(index);
}

void GameObject::SetStateByName(const nstd::string& name)
{
    if (mGotoSameState || name != GetStateName())
        ChangeStateByName(name);
}

nstd::string GameObject::GetStateName() const
{
    return mStates.empty() ? nstd::string() : mStates[static_cast<std::size_t>(mCurrent)].name;
}

void GameObject::EnterState()
{
    bool wasEnabled = mEnable;
    const StateInfo info = mStates[static_cast<std::size_t>(mCurrent)];
    mEnable = info.enable;
    SetVisible(info.visible);
    mIncoming = info.incoming;
    RaiseSetRight(info.right);
    mHintFlags = info.hintFlags;
    char name[24];
    std::snprintf(name, sizeof name, "State%d", mCurrent);
    // Looked up by index, not by the state's name: the third state's reaction is "State2".
    const Reaction* reaction = GameObjects_Settings::FindState(mReactions, name);
    if (reaction) {
        // Particles follow the state even when the reaction itself is held back; a state without a
        // reaction keeps the previous ones.
        mParticles = reaction->body.particles;
        if (mSceneObject)
            mSceneObject->SetParticleState(mParticles.play, mParticles.given);
    }
    // False skips the reaction for one entry only, which is how LoadProgress restores a state
    // silently.
    if (!mFirstStateExecute)
        mFirstStateExecute = true;
    else if (reaction)
        ExecuteReaction(*reaction);
    if (mEnable != wasEnabled)
        NotifyStateChanged();
}

void GameObject::ExecuteReaction(const Reaction& reaction)
{
    if (sSuppressReactions)
        return;
    reaction.body.RunActions();
    for (const GameObjects_Settings::AnimationInfo& animation : reaction.body.animations)
        ApplyAnimation(animation);
    for (const GameObjects_Settings::SoundInfo& sound : reaction.body.sounds)
        mSounds.Add(sound, mGlobalUpdate || mLevelActive);
}

void GameObject::ApplyAnimation(const GameObjects_Settings::AnimationInfo& animation)
{
    GameAnima* anima = FindAnima(animation.id);
    if (!anima)
        return;
    // Once TakeDue has brought the delay to zero or below, the second call passes this test and
    // acts.
    if (animation.delay > 0.0f) {
        mPendingAnimations.push_back(animation);
        return;
    }
    if (animation.play_rate_given)
        anima->SetPlayRate(animation.play_rate);
    if (animation.time_given)
        anima->SetTime(animation.time);
    if (animation.state == "play") {
        if (anima->IsPlaying())
            anima->Stop();
        anima->Start();
    } else if (animation.state == "stop") {
        anima->Stop();
    }
}

void GameObject::RunReaction(const nstd::string& name)
{
    if (const Reaction* reaction = GameObjects_Settings::FindState(mReactions, name))
        ExecuteReaction(*reaction);
}

void GameObject::Click()
{
    RunReaction("MouseUp");
}

// The closing counterpart of EnterState: the object always counts as right, takes no more events,
// and the change is announced without comparing mEnable.
void GameObject::SetDone()
{
    mEnable = mDoneInfo.enable;
    SetVisible(mDoneInfo.visible);
    mIncoming = false;
    RaiseSetRight(true);
    if (mCloseUp)
        mCloseUp->OnObjectDone(*this);
    if (const Reaction* reaction = GameObjects_Settings::FindState(mReactions, "Done")) {
        mParticles = reaction->body.particles;
        if (mSceneObject)
            mSceneObject->SetParticleState(mParticles.play, mParticles.given);
        ExecuteReaction(*reaction);
    }
    NotifyStateChanged();
}

void GameObject::Finish()
{
    if (mFinished)
        return;
    // Set before SetDone, so that a Done reaction that leads back here returns at once and cannot
    // start another state.
    mFinished = true;
    static_cast<Zeth::Subscriber<GameEvent_setDone>*>(this)->DisconnectAll();
    static_cast<Zeth::Subscriber<GameEvent_setRight>*>(this)->DisconnectAll();
    static_cast<Zeth::Subscriber<GameEvent_ChangeState>*>(this)->DisconnectAll();
    SetDone();
}

void GameObject::NotifyStateChanged()
{
    Zeth::RaiseEvent(GameEvent_stateHaseBeenChanged { LevelName() });
}

void GameObject::RaiseDefApplyWrongClick()
{
    Zeth::RaiseEvent(GE_DefApplyWrongClick {});
}

const nstd::string& GameObject::LevelName() const
{
    static const nstd::string kNoLevel;
    return mLevel ? mLevel->GetLevelName() : kNoLevel;
}

void GameObject::RunMouseEnter(const nstd::string& itemName)
{
    bool listed = std::any_of(
        mHover.begin(), mHover.end(), [&](const ItemInfo& item) { return item.name == itemName; });
    // A held "key" that mHover lists runs "MouseEnterObject_key"; an unlisted item or an empty
    // hand gets the plain reaction.
    if (!itemName.empty() && listed)
        RunReaction("MouseEnterObject_" + itemName);
    else
        RunReaction("MouseEnter");
}

void GameObject::SetContainerOpen(bool hold)
{
    if (hold) {
        mLeaveSuppressed = true;
        return;
    }
    // Makes up for the MouseLeave that OnMouseLeave held back; it runs whether or not the pointer
    // is still here. IsEnabled stays false until the next line.
    RunReaction("MouseLeave");
    mLeaveSuppressed = false;
}

// The lists are asked in order: applied, captured, then wrong. Without apply nothing runs, and the
// answer is whether the item would be taken.
bool GameObject::TryApply(const nstd::string& itemName, bool apply, bool allowDefault)
{
    auto named = [&](const ItemInfo& item) { return item.name == itemName; };
    auto applied = std::find_if(mApplied.begin(), mApplied.end(), named);
    if (applied != mApplied.end()) {
        if (apply) {
            RunReaction("AppliedObject_" + itemName);
            applied->applied = true;
        }
        return true;
    }
    // No reaction here: the one for a captured item comes from OnCapture.
    if (std::any_of(mCapture.begin(), mCapture.end(), named))
        return true;
    if (!apply || !allowDefault)
        return false;
    if (std::any_of(mWrong.begin(), mWrong.end(), named)) {
        RunReaction("WrongObject_" + itemName);
        return false;
    }
    if (GameObjects_Settings::FindState(mReactions, "WrongObject_Default"))
        RunReaction("WrongObject_Default");
    else
        RaiseDefApplyWrongClick();
    return false;
}

void GameObject::ConnectLinks()
{
    if (mLinks.empty() || !mLevel)
        return;
    // Needs the level's objects to be in place, as only those found now are subscribed to. A link
    // whose object is absent still counts towards the wait.
    for (const LinkInfo& link : mLinks) {
        for (const GameObjectPtr& object : mLevel->GetObjects()) {
            if (object->GetName() == link.name)
                object->SetRightGenerator().Subscribe(this, 0);
        }
    }
    mLinksActive = true;
}

void GameObject::OnEvent(GameEvent_setRight& event)
{
    if (!mLinksActive)
        return;
    auto link = std::find_if(
        mLinks.begin(), mLinks.end(), [&](const LinkInfo& entry) { return entry.name == event.obj_name; });
    if (link == mLinks.end())
        return;
    // A link may turn wrong again before the others are right; all must be right at the same time.
    link->right = event.right != 0;
    if (!std::all_of(mLinks.begin(), mLinks.end(), [](const LinkInfo& entry) { return entry.right; }))
        return;
    // Empty mLinks with mLinksActive still set is the sign by which Update counts down
    // mLinksDelay.
    mLinks.clear();
    static_cast<Zeth::Subscriber<GameEvent_setRight>*>(this)->DisconnectAll();
    if (mLinksDelay <= 0.0f) {
        mLinksActive = false;
        ChangeStateByIndex(0);
    }
}

void GameObject::ResetForRestore()
{
    // Back to the beginning: state 0, or for an object still waiting the look in mLinksInfo,
    // disabled and deaf to events.
    if (!mLinksActive) {
        ChangeStateByIndex(0);
        return;
    }
    mEnable = false;
    SetVisible(mLinksInfo.visible);
    mIncoming = false;
    RaiseSetRight(mLinksInfo.right);
}

void GameObject::OnEvent(GameEvent_OnPhoto& event)
{
    if (!mParentNode)
        return;
    if (!event.show)
        mParentNode->RemoveChild(mGroup);
    else if (!mParentNode->HasChild(mGroup))
        mParentNode->AddChild(mGroup);
}

void GameObject::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    mFadeTimer = 0.0f;
}

void GameObject::SkipFade()
{
    mFadeTimer = std::max(mVisible ? mFadeInPeriod : mFadeOutPeriod, 0.0f);
    UpdateFade(0.0f);
}

void GameObject::RaiseSetRight(bool right)
{
    mRight = right;
    // Sent even when the value is unchanged. Listeners match the name against their links, so it
    // is the full one, not the short one.
    mSetRightGenerator.Emit(GameEvent_setRight { mName, static_cast<std::uint8_t>(right ? 1 : 0) });
}

nstd::string GameObject::GetShortName() const
{
    // Cuts at the first dot: "room.key.a" gives "key.a", and a name without one stays whole.
    std::size_t dot = mName.find('.');
    return dot == nstd::string::npos ? mName : mName.substr(dot + 1);
}

bool GameObject::OpensContainer(const nstd::string& containerName) const
{
    const Reaction* mouseUp = GameObjects_Settings::FindState(mReactions, "MouseUp");
    if (!mouseUp)
        return false;
    const vorn::vector<GameEvent_Container>& containers = mouseUp->body.events.containers;
    return std::any_of(containers.begin(), containers.end(),
        [&](const GameEvent_Container& action) { return action.open && action.name == containerName; });
}

void GameObject::SetName(const nstd::string& name)
{
    mName = name;
}

void GameObject::SetAngleDegrees(float degrees)
{
    if (!std::isfinite(degrees))
        return;
    // Kept in degrees and unwrapped, as SaveProgress writes it; only the scene object gets wrapped
    // radians.
    mAngle = degrees;
    if (mSceneObject)
        mSceneObject->SetAngle(WrappedDegreesToRadians(degrees));
}

// A coordinate from a level script or a file is held within the screen's reach; one that is no
// number keeps the one before.
void GameObject::SetScale(const TVector2<float>& wanted)
{
    const TVector2<float> scale { vorn::HeldToScreen(wanted.x, mScale.x), vorn::HeldToScreen(wanted.y, mScale.y) };
    mScale = scale;
    if (mSceneObject)
        mSceneObject->SetScale(scale);
}

void GameObject::SetPos(const Vector3& wanted)
{
    const Vector3 position { vorn::HeldToScreen(wanted.x, mPosition.x), vorn::HeldToScreen(wanted.y, mPosition.y),
        vorn::HeldToScreen(wanted.z, mPosition.z) };
    if (mSceneObject)
        mSceneObject->SetPosition(position);
    mPosition = position;
}

Zeth::Color GameObject::GetColor() const
{
    return mColorNode ? mColorNode->value : Zeth::Color { 255, 255, 255, 255 };
}

void GameObject::SetColor(const Zeth::Color& color)
{
    if (mColorNode)
        mColorNode->value = color;
}

GameAnima* GameObject::FindAnima(const nstd::string& name) const
{
    for (const GameAnimaPtr& anima : mAnimas) {
        if (anima->GetName() == name)
            return anima.get();
    }
    return nullptr;
}

void GameObject::AttachAnimas(Zeth::SGxNode& root)
{
    // Starting an animation reorders the list: attach from a copy.
    GameAnimaList animas = mAnimas;
    for (const GameAnimaPtr& anima : animas)
        anima->Attach(root, mAnimas);
    // Done again here for a game loaded before the animations were attached.
    RestoreAnimaStates();
}

GameObject::Reaction& GameObject::EnsureReaction(const nstd::string& name)
{
    if (Reaction* found = GameObjects_Settings::FindState(mReactions, name))
        return *found;
    mReactions.push_back(Reaction { name, {} });
    return mReactions.back();
}

void GameObject::EnsureReactionSound(const nstd::string& reaction, const char* soundPath)
{
    vorn::vector<GameObjects_Settings::SoundInfo>& sounds = EnsureReaction(reaction).body.sounds;
    if (!sounds.empty())
        return;
    GameObjects_Settings::SoundInfo sound;
    sound.path = soundPath;
    sounds.push_back(sound);
}

void GameObject::Update(float dt)
{
    UpdateHoverDelay(dt);
    mSounds.Update(dt);
    // With a delay of 0.05 and steps of 0.02 the third update takes it below zero and the fourth
    // enters state 0.
    if (mLinksActive && mLinks.empty()) {
        if (mLinksDelay > 0.0f) {
            mLinksDelay -= dt;
        } else {
            mLinksActive = false;
            ChangeStateByIndex(0);
        }
    }
    for (const GameObjects_Settings::AnimationInfo& animation : TakeDue(mPendingAnimations, dt))
        ApplyAnimation(animation);
    for (const GameEvent_ChangeState& change : TakeDue(mPendingStates, dt))
        ApplyChangeState(change);
    // Comes after the state changes, since Finish would make ChangeStateByIndex refuse them.
    // Several due at once finish the object once.
    if (!TakeDue(mPendingDones, dt).empty())
        Finish();
    UpdateGlow(dt);
    UpdateFade(dt);
}

void GameObject::UpdateHoverDelay(float dt)
{
    if (!mHoverPending)
        return;
    mHoverTimer = std::min(mHoverTimer + dt, mMouseEnterPeriod);
    if (mHoverTimer < mMouseEnterPeriod)
        return;
    // Copied and cleared first, so a new wait begun by the reaction is not wiped out afterwards.
    nstd::string item = mHoverItem;
    mHoverPending = false;
    mHoverItem.clear();
    mHoverTimer = 0.0f;
    RunMouseEnter(item);
}

void GameObject::UpdateGlow(float dt)
{
    if (mGlowDelay > 0.0f) {
        // Leaving drains the timer instead of resetting it: with a delay of 1, 0.6 hovered and 0.2
        // away leave 0.4.
        mGlowTimer = std::clamp(mGlowTimer + (mHovered ? dt : -dt), 0.0f, mGlowDelay);
        if (mGlowTimer >= mGlowDelay)
            mGlowReady = true;
    } else if (mHovered) {
        mGlowReady = true;
    }
    bool glowing = IsGlowing();
    // A positive period fades over that time, so 0.25 of 0.5 gives 127.5; zero switches at once; a
    // negative one uses the common CircleSpeed, in alpha steps per unit of dt.
    if (mGlowPeriod > 0.0f) {
        mGlowAlphaTimer = std::clamp(mGlowAlphaTimer + (glowing ? dt : -dt), 0.0f, mGlowPeriod);
        mGlowAlpha = mGlowAlphaTimer / mGlowPeriod * 255.0f;
    } else if (mGlowPeriod == 0.0f) {
        mGlowAlpha = glowing ? 255.0f : 0.0f;
    } else {
        float step = gGameTunables.CircleSpeed * dt;
        mGlowAlpha = std::clamp(mGlowAlpha + (glowing ? step : -step), 0.0f, 255.0f);
    }
    // mGlowColor is used without a test, so it must be set whenever mGlowSprite is.
    if (mGlowSprite) {
        mGlowSprite->position.x = mPosition.x;
        mGlowSprite->position.y = mPosition.y;
        mGlowColor->value.alpha = static_cast<std::int32_t>(mGlowAlpha);
    }
}

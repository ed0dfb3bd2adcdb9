#pragma once

// A thing the player meets in a location level: a named state machine drawn by a picture. Each
// state says whether the object can be used, seen and addressed; entering a state runs its
// reaction, and clicks, hovers and applied items run named reactions. Reactions raise game events,
// some of which come back to objects as state changes and completions; an object finishes once.
// The kinds of objects (collectable, key, apply, capture, drag, hidden, jigsaw) derive from it.

#include "GameObjects/CollisionShapes.h"
#include "GameObjects/GameAnima.h"
#include "GameObjects/GameEvent.h"
#include "GameObjects/GameObjects_Settings.h"
#include "GameObjects/Object_Container.h"
#include "GameObjects/Selectable.h"
#include "GameObjects/SoundList.h"

#include "Profile/SceneObjectState.h"

#include "gamelib/GameUpdate.h"
#include "sqwrap/ScriptTracked.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/Generator.h"
#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/Vector.h"

#include <cstdint>
#include <set>

namespace VFS {
class IOArchive;
}

class GameObject;
class GameObjectCloseUp;
class HintPoint;
class GameObjectLevel;
using GameObjectPtr = boost::intrusive_ptr<GameObject>;

class GameObject : public Zeth::GCRefable,
                   public Selectable,
                   public Zeth::Subscriber<GameEvent_ChangeState>,
                   public Zeth::Subscriber<GameEvent_setDone>,
                   public Zeth::Subscriber<GameEvent_OnPhoto>,
                   public Zeth::Subscriber<GameEvent_setRight>,
                   public Zeth::Subscriber<gamelib::event::GameUpdate>,
                   public Sqwrap::ScriptTracked {
public:
    // Set by the object factory from the "type" of the object's entry.
    enum Kind : std::int32_t {
        kClickObj = 0,
        kAnimaObj = 1,
        kFreeObj = 2,
        kSpyObj = 3,
        kApplyObj = 4,
        kCollectedObj = 5,
        kKeyObj = 6,
        kCaptureObj = 7,
        kJigsawPuzzleObj = 8,
        kDragObj = 9,
    };

    // The flags of one "State" element (also of the object's defaults, "Done" and "Links").
    struct StateInfo {
        enum : std::uint32_t { kEnableToHint = 1, kDontWasteHint = 2 };
        // Accepts state changes and completions addressed to it.
        bool incoming = true;
        bool right = false;
        // Can be hovered and clicked.
        bool enable = true;
        bool visible = true;
        std::uint32_t hintFlags = 0;
        nstd::string name;

        // The state attributes of an element; absent ones keep their values.
        void Load(VFS::IOArchive& archive);
    };

    // An item named in the applied, capture, wrong or hover list.
    struct ItemInfo {
        nstd::string name;
        nstd::string path;
        // Translated through the string tables.
        nstd::string tooltip;
        bool applied = false;
        bool alt_img = false;
    };

    struct LinkInfo {
        nstd::string name;
        bool right = false;
    };

    using Reaction = GameObjects_Settings::Reaction;
    // What the player's saved game keeps of the object.
    using Progress = SceneObjectState;
    // The saved state beside the state indices.
    static constexpr std::int32_t kFinished = -1;
    static constexpr std::int32_t kWaitingForLinks = -2;

    GameObject();
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Hit test at a point of the level: the collision shapes, else the picture.
    virtual bool HitTest(const TVector2<float>& point) const;
    virtual bool IsGlowing() const;
    virtual void UpdateFade(float dt);
    // A developer's click with another button.
    virtual void OnDevClick();
    virtual bool IsEnabled() const;
    virtual bool IsVisible() const;
    virtual bool IsDisposable() const;
    // One element of the object file's game part; false stops the reading of the object's
    // remaining elements.
    virtual bool LoadFromXml(VFS::IOArchive& archive, GameObjectLevel& level);
    virtual void LoadResources();
    virtual void ReleaseResources();
    virtual void SetSceneObject(const Object_ContainerPtr& sceneObject);
    virtual void InitInLevel(GameObjectLevel& level);
    virtual void Update(float dt);
    virtual void SaveProgress(Progress& progress) const;
    // Takes back a saved state; restoring a state runs none of its reactions.
    virtual void LoadProgress(const Progress& progress);
    // The attributes of the object's own element.
    virtual void ReadParams(VFS::IOArchive& archive);
    virtual void SetDone();
    // Ends play of the object, once.
    virtual void Finish();
    virtual void SetSourcePath(nstd::string path);

    // Joins the level: the addressed events come from the level's own generators, then
    // InitInLevel, then the per-frame update from the level (or its always-running second update
    // when the object asks for "global_update").
    void JoinLevel(GameObjectLevel& level, Zeth::Generator<GameEvent_ChangeState>& changeStates,
        Zeth::Generator<GameEvent_setDone>& setDones, Zeth::Generator<gamelib::event::GameUpdate>& update,
        Zeth::Generator<gamelib::event::GameUpdate>& globalUpdate);

    // State machine.
    void ChangeStateByIndex(int index);
    void ChangeStateByName(const nstd::string& name);
    // The script's setState: re-entering the current state only with "goto_the_same_state".
    void SetStateByIndex(int index);
    void SetStateByName(const nstd::string& name);
    void EnterState();
    void ExecuteReaction(const Reaction& reaction);
    void RunReaction(const nstd::string& name);
    // The "MouseUp" reaction.
    void Click();
    // The hover reaction for the item in hand (empty: nothing in hand).
    void RunMouseEnter(const nstd::string& itemName);
    // A close-up container that this object opens holds its hover while open.
    void SetContainerOpen(bool hold);
    // Whether the item is accepted; with apply, the item's reaction runs.
    bool TryApply(const nstd::string& itemName, bool apply, bool allowDefault);
    // Listens to the objects named in "Links" of the object's level.
    void ConnectLinks();
    // Before a saved level is restored.
    void ResetForRestore();
    void SetVisible(bool visible);
    void SkipFade();
    void RaiseSetRight(bool right);
    // The name after the level's part.
    nstd::string GetShortName() const;
    // Records the object as the opener of a close-up whose name its "MouseUp" opens.
    bool OpensContainer(const nstd::string& containerName) const;
    // The level's "active" switch: objects that take events only in an active level follow it.
    void SetLevelActive(bool active) { mLevelActive = active; }
    void SetCloseUp(GameObjectCloseUp* closeUp) { mCloseUp = closeUp; }
    GameObjectCloseUp* GetCloseUp() const { return mCloseUp; }
    // Where the object's group node hangs.
    void SetParentNode(const boost::intrusive_ptr<Zeth::SGxVecGroup>& parent) { mParentNode = parent; }
    void SetAngleDegrees(float degrees);
    float GetAngleDegrees() const { return mAngle; }
    void SetScale(const TVector2<float>& scale);
    const TVector2<float>& GetScale() const { return mScale; }
    // 255 without a colour node.
    Zeth::Color GetColor() const;
    void SetColor(const Zeth::Color& color);

    // Selectable.
    const nstd::string& GetName() const override { return mName; }
    void GetTooltip(nstd::string& text, const TVector2<float>* point) const override;
    int GetCursorId() const override;
    bool OnMouseUp(GameObj_SelectionManager& manager, int button) override;
    bool IsClickable(const TVector2<float>& point) const override;
    float GetDepth() const override;
    Vector3 GetPos() const override { return mPosition; }
    bool AllowsApplyBlink() const override;
    bool OnCapture(Selectable* item, bool on) override;
    Quodle::TRect<int> GetRect() const override;
    void DrawOutline(Quodle::Graphics& g, const TVector2<int>& offset, bool onlyEnabled) override;
    void GetDebugLabel(nstd::string& text, Zeth::Color& color) const override;
    void OnMouseEnter(GameObj_SelectionManager& manager) override;
    void OnMouseLeave(GameObj_SelectionManager& manager, bool keep) override;
    void OnDeselect() override;
    bool CanTakeItem(const nstd::string& itemName, const TVector2<float>& point) override;
    void SetPos(const Vector3& position) override;
    SelectMode GetSelectMode() const override { return kPlainObject; }

    // Hints. Where the object shows on the screen, through the close-ups it lies in: false while it
    // cannot be seen. The open close-ups on the way are added to closeUps.
    bool GetScreenRect(Quodle::TRect<int>& rect, std::set<nstd::string>& closeUps) const;
    // No hint may point at an object outside the hint area or covered by a nearer object.
    bool IsHintHidden(const Quodle::TRect<int>& rect, const vorn::vector<GameObjectPtr>& levelObjects) const;
    // What the hint search asks for.
    struct HintOptions {
        std::set<nstd::string> objectNames;
        std::set<nstd::string> levelNames;
        bool applyHints = false;
        bool selfHint = false;
        bool jumpHints = false;
        bool combined = false;
    };
    // Appends the object's hint points: the items that may be applied to it, the object itself,
    // its jumps into the levels asked for and itself as a character.
    void CollectHints(const HintOptions& options, vorn::vector<boost::intrusive_ptr<HintPoint>>& points) const;

    // What the level, the interface and the scripts read.
    void SetName(const nstd::string& name);
    Kind GetKind() const { return mKind; }
    // A cursor the level chooses for the object (an apply object's, when the difficulty changes).
    void SetCursorId(int cursorId) { mCursorId = cursorId; }
    void SetKind(Kind kind) { mKind = kind; }
    StateInfo& GetDefaults() { return mDefaults; }
    bool IsFinished() const { return mFinished; }
    bool IsRight() const { return mRight; }
    bool IsWaitingForLinks() const { return mLinksActive; }
    int GetStateIndex() const { return mCurrent; }
    int GetStateCount() const { return static_cast<int>(mStates.size()); }
    // Empty when the object has no states.
    nstd::string GetStateName() const;
    const Object_ContainerPtr& GetSceneObject() const { return mSceneObject; }
    const ObjCollisionPtr& GetCollision() const { return mCollision; }
    const boost::intrusive_ptr<Zeth::SGxVecGroup>& GetGroupNode() const { return mGroup; }
    const GameObjects_Settings::ReactionList& GetReactions() const { return mReactions; }
    const GameAnimaList& GetAnimas() const { return mAnimas; }
    GameObjects_Settings::SoundList& GetSounds() { return mSounds; }
    GameAnima* FindAnima(const nstd::string& name) const;
    // Binds every animation of the object to its picture.
    void AttachAnimas(Zeth::SGxNode& root);
    const vorn::vector<ItemInfo>& GetAppliedItems() const { return mApplied; }
    const vorn::vector<ItemInfo>& GetHoverItems() const { return mHover; }
    const StateInfo& GetStateInfo(int index) const { return mStates[static_cast<std::size_t>(index)]; }
    bool IsCaptured() const { return mCaptured; }
    bool IsHovered() const { return mHovered; }
    std::uint32_t GetHintFlags() const { return mHintFlags; }
    float GetGlowAlpha() const { return mGlowAlpha; }
    float GetFadeFactor() const;
    const Zeth::Color& GetOutlineColor() const { return mOutlineColor; }
    GameObjectLevel* GetLevel() const { return mLevel; }
    Zeth::Generator<GameEvent_setRight>& SetRightGenerator() { return mSetRightGenerator; }

    // Subscribers.
    void OnEvent(GameEvent_ChangeState& event) override;
    void OnEvent(GameEvent_setDone& event) override;
    void OnEvent(GameEvent_OnPhoto& event) override;
    void OnEvent(GameEvent_setRight& event) override;
    void OnEvent(gamelib::event::GameUpdate& event) override { Update(event.dt); }

    // Set by the location each time it loads, from its saved record: while set, reactions run
    // nothing.
    static bool sSuppressReactions;

    // While one lives on a thread, the objects restored there whose saved positions are refused
    // are gathered and told in one message for the location as it goes (each is still logged),
    // not in a box each: a hand-edited save may move every object of a location.
    class RefusedPositions {
    public:
        explicit RefusedPositions(const nstd::string& location);
        ~RefusedPositions();
        RefusedPositions(const RefusedPositions&) = delete;
        RefusedPositions& operator=(const RefusedPositions&) = delete;

        // False when none lives on this thread.
        static bool Gather(const nstd::string& object);

    private:
        nstd::string mLocation;
        vorn::vector<nstd::string> mObjects;
        RefusedPositions* mOuter;
    };

protected:
    // Whether an addressed event is for this object now.
    bool IsAddressedBy(const nstd::string& target) const;
    void ApplyChangeState(const GameEvent_ChangeState& event);
    void ApplyAnimation(const GameObjects_Settings::AnimationInfo& animation);
    void NotifyStateChanged();
    void RaiseDefApplyWrongClick();
    void UpdateHoverDelay(float dt);
    void UpdateGlow(float dt);
    // The saved animation states, once the animations have a picture to play on.
    void RestoreAnimaStates();
    // Where a saved record puts the object: its saved position, or where the object stands (the
    // place its level gives) when the saved one is refused.
    Vector3 SavedPosition(const Progress& progress) const;
    // Loads the sounds of every reaction and pans them after the object's place on the screen.
    void PrepareSounds();
    // The reaction of that name, made empty when missing.
    Reaction& EnsureReaction(const nstd::string& name);
    // The reaction, with one sound of that path when it has none.
    void EnsureReactionSound(const nstd::string& reaction, const char* soundPath);
    // The current player's difficulty: 0 casual.
    static int CurrentDifficulty();
    // The level's name, empty before the object joins one.
    const nstd::string& LevelName() const;

    nstd::string mName;
    Kind mKind = kClickObj;
    GameObjectLevel* mLevel = nullptr;
    GameObjectCloseUp* mCloseUp = nullptr;

    boost::intrusive_ptr<Zeth::SGxVecGroup> mParentNode;
    boost::intrusive_ptr<Zeth::SGxVecGroup> mGroup;
    Object_ContainerPtr mSceneObject;
    boost::intrusive_ptr<Zeth::SGxColor> mColorNode;
    Vector3 mPosition;
    // Degrees.
    float mAngle = 0.0f;
    TVector2<float> mScale { 1.0f, 1.0f };
    // The transform was taken from the picture or a saved game.
    bool mTransformTaken = false;
    ObjCollisionPtr mCollision;

    // Hover, fades, tooltip and cursors.
    float mMouseEnterPeriod = 0.0f;
    float mFadeInPeriod = 0.0f;
    float mFadeOutPeriod = 0.0f;
    nstd::string mTooltipKey;
    nstd::string mTooltip;
    bool mTooltipAdvanced = false;
    int mCursorId = -1;
    int mDraggingCursorId = -1;
    bool mOwnCursor = false;
    bool mNoApplyBlink = false;

    // State machine.
    vorn::vector<StateInfo> mStates;
    int mCurrent = 0;
    StateInfo mDefaults;
    StateInfo mDoneInfo;
    GameObjects_Settings::ReactionList mReactions;
    bool mFinished = false;
    bool mGotoSameState = false;
    // Also the mark that the first state entry has happened.
    bool mFirstStateExecute = false;
    bool mIncomingOnlyInLevel = false;
    bool mGlobalUpdate = false;
    bool mLevelActive = false;
    bool mEnable = true;
    bool mVisible = true;
    bool mIncoming = true;
    bool mRight = false;
    std::uint32_t mHintFlags = 0;
    GameObjects_Settings::ParticleSetting mParticles;

    vorn::vector<ItemInfo> mApplied;
    vorn::vector<ItemInfo> mCapture;
    vorn::vector<ItemInfo> mWrong;
    vorn::vector<ItemInfo> mHover;

    // Waiting for linked objects to be right before entering the first state.
    StateInfo mLinksInfo;
    float mLinksDelay = 0.0f;
    vorn::vector<LinkInfo> mLinks;
    bool mLinksActive = false;

    vorn::vector<GameEvent_ChangeState> mPendingStates;
    vorn::vector<GameEvent_setDone> mPendingDones;
    vorn::vector<GameObjects_Settings::AnimationInfo> mPendingAnimations;

    bool mHovered = false;
    bool mGlowReady = false;
    bool mHoverPending = false;
    nstd::string mHoverItem;
    float mHoverTimer = 0.0f;
    bool mLeaveSuppressed = false;
    float mGlowDelay = 0.0f;
    float mGlowPeriod = -1.0f;
    float mGlowTimer = 0.0f;
    float mGlowAlphaTimer = 0.0f;
    float mGlowAlpha = 0.0f;
    boost::intrusive_ptr<Zeth::SGxSprite> mGlowSprite;
    boost::intrusive_ptr<Zeth::SGxColor> mGlowColor;
    float mFadeTimer = 0.0f;

    bool mCaptured = false;
    Selectable* mCapturingItem = nullptr;
    // In hand: the dragging cursor shows.
    bool mHeld = false;

    Zeth::Generator<GameEvent_setRight> mSetRightGenerator;
    GameObjects_Settings::SoundList mSounds;
    GameAnimaList mAnimas;
    Zeth::Color mOutlineColor;
    // The last saved state taken back.
    Progress mProgress;
};

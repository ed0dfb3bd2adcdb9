// Reading a game object from its level entry and object file, taking its picture, and loading and
// releasing what it shows.

#include "GameObjects/GameObject.h"

#include "GameObjects/ContentErrors.h"
#include "GameObjects/Degrees.h"
#include "GameObjects/GameObjectCloseUp.h"
#include "GameObjects/GameObjectLevel.h"

#include "Settings/GameTunables.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/core/Debug.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kDialogOutlineColor = 0xFF6495ED;
// The glow sits just in front of the object.
constexpr float kGlowDepthOffset = 0.09f;

// The -1 returned without an application is the value InitInLevel takes as "no cursor chosen yet".
int CursorIndex(const char* name)
{
    Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance();
    return app ? app->GetCursorIndex(name) : -1;
}

bool ReadFlag(VFS::IOArchive& archive, const char* name, bool& flag)
{
    return VFS::SerializeAttrib(archive, name, flag);
}

// A float attribute, or the fallback when it is absent or does not read.
float ReadFloat(VFS::IOArchive& archive, const char* name, float fallback)
{
    float value = fallback;
    return VFS::SerializeAttrib(archive, name, value) ? value : fallback;
}

// Periods cannot run backwards: a negative one is reported and taken as 0.
float NonNegativePeriod(float value, const char* what, const nstd::string& owner)
{
    // A NaN fails this test as well and comes out as 0.
    if (value >= 0.0f)
        return value;
    GAME_DEVELOPER_MESSAGE(nstd::string(what) + " can't be < 0 " + owner);
    return 0.0f;
}

bool StartsWith(const nstd::string& text, const char* prefix)
{
    // A text shorter than the prefix is compared as far as it goes and found unequal, so "Dia"
    // does not start with "Dialog" and no length check is needed.
    return text.compare(0, std::strlen(prefix), nstd::string(prefix)) == 0;
}

} // namespace

// Values already in the record act as defaults, since an absent attribute changes nothing.
// ReadParams fills mDefaults this way, and each "State" then loads over a copy of it.
void GameObject::StateInfo::Load(VFS::IOArchive& archive)
{
    ReadFlag(archive, "incoming", incoming);
    ReadFlag(archive, "right", right);
    ReadFlag(archive, "enable", enable);
    ReadFlag(archive, "visible", visible);
    bool toHint = (hintFlags & kEnableToHint) != 0;
    bool dontWaste = (hintFlags & kDontWasteHint) != 0;
    ReadFlag(archive, "enable_to_hint", toHint);
    ReadFlag(archive, "dont_waste_hint", dontWaste);
    // Built anew from the two bools, so an attribute set to false can take away an inherited bit.
    // Bits other than these two do not survive the load.
    hintFlags = (toHint ? kEnableToHint : 0u) | (dontWaste ? kDontWasteHint : 0u);
}

// Has to run before LoadFromXml: the "State" elements copy mDefaults, "MouseUp" asks whether the
// object has its own cursor, and reactions are read under mName.
void GameObject::ReadParams(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "name", mName);
    ReadFlag(archive, "global_update", mGlobalUpdate);
    ReadFlag(archive, "goto_the_same_state", mGotoSameState);
    ReadFlag(archive, "true", mNoApplyBlink);
    bool hideOnPhoto = false;
    // The object listens for photo events only when the attribute is both present and true.
    if (ReadFlag(archive, "hide_on_photo", hideOnPhoto) && hideOnPhoto)
        Zeth::Generator<GameEvent_OnPhoto>::Instance().Subscribe(this, 0);
    mGlowDelay = ReadFloat(archive, "glow_delay", 0.0f);
    mGlowPeriod = ReadFloat(archive, "glow_period", -1.0f);
    ReadFlag(archive, "first_state_execute", mFirstStateExecute);
    mDefaults.Load(archive);
    VFS::SerializeAttrib(archive, "tooltip", mTooltipKey);
    ReadFlag(archive, "tooltip_advanced", mTooltipAdvanced);
    // The check covers the tunable as well: a negative default from there is reported under this
    // object's name and replaced by 0.
    mFadeInPeriod = NonNegativePeriod(
        ReadFloat(archive, "fade_in", gGameTunables.FadeInPeriod), "FadeInPeriod", mName);
    mFadeOutPeriod = NonNegativePeriod(
        ReadFloat(archive, "fade_out", gGameTunables.FadeOutPeriod), "FadeOutPeriod", mName);
    mMouseEnterPeriod = NonNegativePeriod(ReadFloat(archive, "mouse_enter", 0.0f), "MouseEnterPeriod", mName);
    ReadFlag(archive, "incoming_only_in_level", mIncomingOnlyInLevel);
    nstd::string cursor;
    // An empty cursor_id counts as none given. mOwnCursor keeps the "MouseUp" element from
    // replacing the cursor that was asked for here.
    if (VFS::SerializeAttrib(archive, "cursor_id", cursor) && !cursor.empty()) {
        mCursorId = CursorIndex(cursor.c_str());
        mOwnCursor = true;
    }
    nstd::string dragging = "CURSOR_DRAGGING";
    VFS::SerializeAttrib(archive, "dragging_cursor_id", dragging);
    mDraggingCursorId = CursorIndex(dragging.c_str());
    // Tests the very start of the name, so "Dialog1" gets the outline colour and "Hall.Dialog1"
    // does not.
    if (StartsWith(mName, "Dialog") || StartsWith(mName, "dialog"))
        mOutlineColor = Zeth::Color(kDialogOutlineColor);
}

// Reads one element per call, the archive's current one, and picks the work by its name. Unknown
// elements are passed over, and the result is true in every case.
bool GameObject::LoadFromXml(VFS::IOArchive& archive, GameObjectLevel& level)
{
    const nstd::string& levelName = level.GetLevelName();
    const nstd::string& folder = level.GetLevelFolder();
    auto readReaction = [&](const nstd::string& name) {
        Reaction reaction { name, {} };
        // A body that does not read leaves no reaction behind, so code that looks one up by name
        // must be ready to find none.
        if (!GameObjects_Settings::ReadStateMedia(reaction.body, archive, mName, levelName, folder))
            return false;
        mReactions.push_back(reaction);
        return true;
    };
    // The current "Object" element: an item entry and the item's reaction.
    auto readItem = [&](vorn::vector<ItemInfo>& items, const char* prefix) {
        ItemInfo item;
        VFS::SerializeAttrib(archive, "name", item.name);
        VFS::SerializeAttrib(archive, "path", item.path);
        VFS::SerializeAttrib(archive, "tooltip", item.tooltip);
        ReadFlag(archive, "alt_img", item.alt_img);
        // The path must be filled before the name is qualified. An item "Key" in level "Hall" gets
        // the path "Key", the name "Hall.Key" and, in the applied list, the reaction
        // "AppliedObject_Hall.Key".
        if (item.path.empty())
            item.path = item.name;
        item.name = QualifyName(item.name, levelName);
        item.tooltip = level.Translate(item.tooltip);
        readReaction(prefix + item.name);
        // The item is kept even when its reaction could not be read.
        items.push_back(item);
    };
    auto readItems = [&](vorn::vector<ItemInfo>& items, const char* prefix) {
        VFS::ArchiveSection child(archive);
        // A "Default" child is stored as "WrongObject_Default" in whichever of the three item
        // lists it stands; the prefix plays no part in it.
        for (child.EnterNext(); child; child.Next()) {
            if (archive.IsSection("Object"))
                readItem(items, prefix);
            else if (archive.IsSection("Default"))
                readReaction("WrongObject_Default");
        }
    };

    if (archive.IsSection("Collision")) {
        mCollision = new ObjCollision;
        mCollision->Load(archive, mName);
    } else if (archive.IsSection("State")) {
        // Starts from the object's own attributes, so a state needs to name only what differs from
        // them.
        StateInfo info = mDefaults;
        VFS::SerializeAttrib(archive, "name", info.name);
        info.Load(archive);
        char name[24];
        // The number is taken before the state is pushed, which ties the reaction to the state's
        // place in the list: "State0" goes with the first. The buffer is ample, as "State", the
        // longest int and the end mark need 17 of its 24 bytes.
        std::snprintf(name, sizeof name, "State%d", GetStateCount());
        readReaction(name);
        mStates.push_back(info);
    } else if (archive.IsSection("Done")) {
        mDoneInfo.Load(archive);
        readReaction("Done");
    } else if (archive.IsSection("Links")) {
        mLinksInfo.Load(archive);
        VFS::SerializeAttrib(archive, "delay", mLinksDelay);
        for (VFS::ArchiveSection link(archive, "Link"); link; link.Enter("Link")) {
            LinkInfo entry;
            VFS::SerializeAttrib(archive, "obj_name", entry.name);
            entry.name = QualifyName(entry.name, levelName);
            mLinks.push_back(entry);
        }
    } else if (archive.IsSection("Anima.Containers")) {
        for (VFS::ArchiveSection container(archive, "Anima.Container"); container;
             container.Enter("Anima.Container")) {
            // An animation that does not load is left out, so the list holds no null entries.
            if (GameAnimaPtr anima = GameAnima::Load(archive))
                mAnimas.push_back(anima);
        }
    } else if (archive.IsSection("Objects")) {
        readItems(mApplied, "AppliedObject_");
    } else if (archive.IsSection("CaptureObjects")) {
        readItems(mCapture, "CaptureObject_");
    } else if (archive.IsSection("WrongObjects")) {
        readItems(mWrong, "WrongObject_");
    } else if (archive.IsSection("MouseUp")) {
        readReaction("MouseUp");
        const Reaction* mouseUp = GameObjects_Settings::FindState(mReactions, "MouseUp");
        // Picks a cursor that fits what a click does, unless cursor_id chose one. It has to follow
        // readReaction, because the choice depends on the events just read.
        if (mouseUp && !mOwnCursor) {
            const GameEvents& events = mouseUp->body.events;
            // Jumps outrank containers: a reaction with both takes the branch below. Objects of
            // kind kApplyObj get no container cursor and are left to InitInLevel.
            if (events.jumps.empty() && !events.containers.empty() && mKind != kApplyObj) {
                mCursorId = CursorIndex("CURSOR_CONTAINER");
            } else if (!events.jumps.empty()) {
                // Only the first jump counts. If its level is not known here, the cursor stays
                // unset and InitInLevel supplies one by kind.
                GameObjectLevel::LevelKind target = level.FindLocationLevel(events.jumps[0].level_name);
                if (target != GameObjectLevel::LevelKind::kNone)
                    mCursorId = CursorIndex(
                        target == GameObjectLevel::LevelKind::kPopup ? "CURSOR_PUZZLE" : "CURSOR_JUMP");
            }
        }
    } else if (archive.IsSection("MouseEnter")) {
        readReaction("MouseEnter");
        // The reaction's reading walked past every child.
        archive.ResetSection();
        VFS::ArchiveSection object(archive, "Object");
        // Only the first "Object" child is taken as the hover item.
        if (object)
            readItem(mHover, "MouseEnterObject_");
    } else if (archive.IsSection("SpyList")) {
        if (mKind == kSpyObj)
            readReaction("InSpyList");
    } else {
        // For these four the element's name is also the reaction's name.
        for (const char* name : { "Selected", "Deselected", "Decaptured", "MouseLeave" }) {
            if (archive.IsSection(name)) {
                readReaction(name);
                break;
            }
        }
    }
    return true;
}

void GameObject::SetSceneObject(const Object_ContainerPtr& sceneObject)
{
    // The group holds either the colour node or the bare picture node, never both, so the one that
    // was added is the one to remove. Passing null ends after this step and leaves the object
    // without a picture.
    if (mColorNode)
        mGroup->RemoveChild(mColorNode);
    else if (mSceneObject)
        mGroup->RemoveChild(mSceneObject->GetNode());
    mSceneObject = sceneObject;
    mColorNode = nullptr;
    if (!mSceneObject)
        return;
    // A picture that colours itself is hung in directly; any other is wrapped in a colour node so
    // that the object can tint it, white meaning unchanged.
    if (mSceneObject->HasOwnColoring()) {
        mGroup->AddChild(mSceneObject->GetNode());
    } else {
        // A saved colour waits for the picture.
        Zeth::Color color = mProgress.SavePos ? mProgress.Color : Zeth::Color(0xFFFFFFFFu);
        mColorNode = new Zeth::SGxColor(mSceneObject->GetNode(), color);
        mGroup->AddChild(mColorNode);
    }
    // Shapes without a depth of their own take the picture's.
    if (mCollision && !mCollision->depthGiven)
        mCollision->depth = mSceneObject->GetPosition().z;
    mSceneObject->BindAnimations(*this);
    // Only the first picture sets the object's position, angle and scale. Later ones are moved to
    // where the object stands by the calls below, so changing the picture does not make the object
    // jump. The angle is kept in degrees: a picture turned by pi/2 gives 90.
    if (!mTransformTaken) {
        mPosition = mSceneObject->GetPosition();
        mAngle = mSceneObject->GetAngle() / kRadiansPerDegree;
        mScale = mSceneObject->GetScale();
        mTransformTaken = true;
    }
    SetPos(mPosition);
    SetAngleDegrees(mAngle);
    SetScale(mScale);
}

void GameObject::LoadResources()
{
    // The check makes a repeated load harmless; the group is not hung in twice.
    if (mParentNode && !mParentNode->HasChild(mGroup))
        mParentNode->AddChild(mGroup);
    // One of the two is required because the position comes from them: from the picture in
    // SetSceneObject, or from the shapes in the branch below.
    if (!mSceneObject && !mCollision) {
        ShowContentError(mName + ": the object has neither a scene object nor collision shapes");
        RequestGameQuit();
    } else if (!mSceneObject) {
        // The explicit rectangle is used only when its left edge is at 1 or more; otherwise the
        // bounds of the shapes are. The position is the middle in whole pixels: left 100 and width
        // 51 give 125.
        const Quodle::TRect<int>& area
            = mCollision->rect.mX >= 1 ? mCollision->rect : mCollision->shapes.GetBounds();
        mPosition = { static_cast<float>(area.mX + area.mWidth / 2), static_cast<float>(area.mY + area.mHeight / 2),
            mCollision->depth };
    }
    // The glow image is optional: without a picture named after the object plus "_g" in the level
    // folder there is no glow. The sprite starts with alpha 0, so it is present but not visible
    // until its colour changes.
    if (!mGlowSprite && mLevel) {
        if (boost::intrusive_ptr<Quodle::Image> image
            = Quodle::Image::Get(mLevel->GetLevelFolder() + GetShortName() + "_g")) {
            mGlowSprite = new Zeth::SGxSprite(image);
            mGlowSprite->position = { mPosition.x, mPosition.y, mPosition.z - kGlowDepthOffset };
            mGlowColor = new Zeth::SGxColor(mGlowSprite, Zeth::Color(0x00FFFFFFu));
            mGroup->AddChild(mGlowColor);
        }
    }
    if (mSceneObject)
        mSceneObject->SetParticleState(mParticles.play, mParticles.given);
    PrepareSounds();
    // The jump events carry the place they start from, so this has to wait until the position is
    // settled by picture or shapes.
    if (Reaction* mouseUp = GameObjects_Settings::FindState(mReactions, "MouseUp")) {
        for (GameEvent_JumpLevel& jump : mouseUp->body.events.jumps)
            jump.pivot = { mPosition.x, mPosition.y };
    }
}

void GameObject::PrepareSounds()
{
    vorn::AppProps* props = vorn::AppProps::Instance();
    // The property takes effect in developer mode only, and any non-empty text switches the
    // loading off.
    if (vorn::gDeveloperMode && props && !props->GetString("DontLoadSounds").empty())
        return;
    // Sounds come from where the object stands: left of the screen centre is left of the listener.
    constexpr float kScreenWidth = 1024.0f;
    float x = mPosition.x;
    // Inside a close-up the position is relative to it, so its left edge is added to get the place
    // on screen.
    if (mCloseUp)
        x += static_cast<float>(mCloseUp->GetCloseUpRect().mX);
    for (Reaction& reaction : mReactions) {
        for (GameObjects_Settings::SoundInfo& sound : reaction.body.sounds) {
            // An entry with play switched off needs no sound data and no pan.
            if (sound.path.empty() || !sound.play)
                continue;
            mSounds.LoadSound(sound.path);
            // x = 256 gives 256 / 1024 * 2 - 1 = -0.5, halfway to the left, before the two
            // factors. They can push the value past full left or right, hence the clamp.
            sound.panMin = std::clamp(
                (x / kScreenWidth * 2.0f - 1.0f) * sound.pan_coeff * gGameTunables.PanaramaCoefficient, -1.0f, 1.0f);
        }
    }
}

// Clearing the glow pointers matters because LoadResources builds the glow only when there is
// none. Position, angle and scale stay, with mTransformTaken still set, so a picture set later
// appears where the object was. An object without collision shapes needs SetSceneObject again
// before the next LoadResources.
void GameObject::ReleaseResources()
{
    mSceneObject = nullptr;
    mColorNode = nullptr;
    mGlowSprite = nullptr;
    mGlowColor = nullptr;
    mGroup->RemoveAllChildren();
    if (mParentNode)
        mParentNode->RemoveChild(mGroup);
}

// Fills in what the content left open, so it must come after every element has been read;
// otherwise a fallback could take the place of a state or cursor still to come. It is meant to run
// once, as each run appends another setDone for the kinds below.
void GameObject::InitInLevel(GameObjectLevel& level)
{
    mLevel = &level;
    // The level can only add the restriction; an object that has set it keeps it.
    if (!mNoApplyBlink)
        mNoApplyBlink = level.IsApplyBlinkDisabled();
    mTooltip = level.Translate(mTooltipKey);
    const char* cursor = "CURSOR_HAND";
    switch (mKind) {
    case kSpyObj:
        EnsureReactionSound("Done", "Sounds/Objects/default_ISpy_solved");
        break;
    case kApplyObj: {
        EnsureReactionSound("MouseUp", "Sounds/Objects/default_apply_taken");
        EnsureReactionSound("Done", "Sounds/Objects/default_apply_solved");
        vorn::AppProps* props = vorn::AppProps::Instance();
        // The pointer cursor is used when the difficulty is not 0 and the property is empty or
        // there are no properties; otherwise the hand stays.
        if ((!props || props->GetString("CURSOR_Hand_On_Apply").empty()) && CurrentDifficulty() != 0)
            cursor = "CURSOR_POINTER";
        break;
    }
    case kCollectedObj:
        cursor = "CURSOR_QUEST";
        break;
    case kKeyObj:
        EnsureReactionSound("MouseUp", "Sounds/Objects/default_key_taken");
        EnsureReactionSound("Done", "Sounds/Objects/default_key_solved");
        break;
    case kCaptureObj:
        EnsureReactionSound("Done", "Sounds/Objects/default_capture_solved");
        break;
    default:
        break;
    }
    // Comes last in line, after cursor_id and the choice made for "MouseUp".
    if (mCursorId == -1)
        mCursorId = CursorIndex(cursor);
    // A click on these kinds completes the object itself at once, through an event added behind
    // those the content gave.
    if (mKind == kFreeObj || mKind == kSpyObj)
        EnsureReaction("MouseUp").body.events.setDones.push_back(GameEvent_setDone { mName, 0.0f });
    // Guarantees at least one state, made from the object's own attributes, for content that lists
    // none.
    if (mStates.empty())
        mStates.push_back(mDefaults);
    for (GameAnimaPtr& anima : mAnimas) {
        if (!anima->GetDesc().IsReference())
            continue;
        // The reference is replaced in its place, which keeps the order of the list; if it does
        // not load, the entry stays as it was.
        if (GameAnimaPtr loaded = GameAnima::LoadReference(anima->GetDesc()))
            anima = loaded;
    }
}

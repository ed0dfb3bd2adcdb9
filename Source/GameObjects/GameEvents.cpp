/*
 * Turns the action elements of a content archive into typed event records, and later raises those
 * records as game events. ReadStateActions matches the archive's current element against a name
 * table and hands it to one reader; the reader fills a fresh event from the attributes and appends
 * it to the matching list of GameEvents. LoadActions repeats that for each child element. Reading
 * and raising are separate steps that share only those lists, so names and paths are completed
 * while reading and Execute can run without the archive.
 */
#include "GameObjects/GameEvents.h"

#include "GameObjects/ContentErrors.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"

#include <iterator>

namespace {

// The element type selects the event that RaiseEvent sends, so one template serves lists of
// unrelated structs. The loop holds iterators into the list, so the list must not grow while its
// own events are being handled.
template <class E> void RaiseAll(const vorn::vector<E>& actions)
{
    for (const E& action : actions)
        Zeth::RaiseEvent(action);
}

// Holds references and copies nothing, so it must not outlive the strings it was built from.
// ReadStateActions makes it as a temporary that lasts for one reader call.
struct ActionContext {
    const nstd::string& owner;
    const nstd::string& level;
    const nstd::string& dialogsFolder;
};

// The result tells whether the attribute was read. Readers ignore it where the value already in
// the event is a good enough default, and test it where absence has to be told apart from a value.
template <class T> bool Read(VFS::IOArchive& archive, const char* name, T& value)
{
    return VFS::SerializeAttrib(archive, name, value);
}

// A bool attribute into a byte flag; an absent attribute leaves the flag.
bool ReadFlag(VFS::IOArchive& archive, const char* name, std::uint8_t& flag)
{
    // Any nonzero byte goes in as true, while a value that was read is written back as exactly 0
    // or 1.
    bool value = flag != 0;
    if (!VFS::SerializeAttrib(archive, name, value))
        return false;
    flag = value ? 1 : 0;
    return true;
}

// Only an attribute that holds a word the archive reads as a bool.
bool ReadStrictBool(VFS::IOArchive& archive, const char* name, bool& value)
{
    bool read = false;
    // The value stream is asked only after Attrib has found the attribute, and exactly one value
    // must come out of it. On failure the caller's value stays as it was, so the caller can treat
    // a missing attribute and a malformed one alike.
    if (!archive.Attrib(name) || archive.GetValueStream().Values(&read, 1) != 1)
        return false;
    value = read;
    return true;
}

// The text of an attribute compared with one word; false when absent.
bool AttribEquals(VFS::IOArchive& archive, const char* name, const char* word)
{
    nstd::string text;
    // The whole text has to match, so a word with extra characters around it does not count.
    return Read(archive, name, text) && text == word;
}

void ReadSetHintState(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_HintState action;
    Read(archive, "name", action.name);
    events.hintStates.push_back(action);
}

void ReadTaskList(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_TaskList action;
    Read(archive, "id", action.id);
    Read(archive, "delay", action.delay);
    events.taskLists.push_back(action);
}

void ReadLocationSetState(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    // Location and object stay two separate fields exactly as written; the level name is not put
    // in front, as it is for "SetState".
    GameEvent_LocationChageState action;
    Read(archive, "location_name", action.location_name);
    Read(archive, "obj_name", action.obj_name);
    Read(archive, "state_name", action.state_name);
    Read(archive, "offset", action.offset);
    events.locationSetStates.push_back(action);
}

// An empty target means the owner itself.
nstd::string TargetName(const nstd::string& name, const ActionContext& context)
{
    // The owner's name is qualified as well. In level "Hall" an empty target with owner "Door"
    // becomes "Hall.Door", while an owner already called "Hall.Door" passes through unchanged.
    return QualifyName(name.empty() ? context.owner : name, context.level);
}

void ReadSetState(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    GameEvent_ChangeState action;
    Read(archive, "obj_name", action.obj_name);
    Read(archive, "state_name", action.state_name);
    Read(archive, "delay", action.delay);
    Read(archive, "offset", action.offset);
    // Resolved only after reading, because an absent obj_name shows up here as an empty string and
    // that is what selects the owner.
    action.obj_name = TargetName(action.obj_name, context);
    events.setStates.push_back(action);
}

void ReadSetDone(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    GameEvent_setDone action;
    Read(archive, "obj_name", action.obj_name);
    Read(archive, "delay", action.delay);
    action.obj_name = TargetName(action.obj_name, context);
    events.setDones.push_back(action);
}

void ReadSetContainer(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    constexpr float kMaxClosePermissionDelay = 10.0f;
    GameEvent_Container action;
    Read(archive, "name", action.name);
    bool open = false;
    // Both delays are read only in the other branch, so an action with a faulty "open" keeps the
    // delays the event starts with.
    if (!ReadStrictBool(archive, "open", open)) {
        // A container action without a usable "open" still names its container, so it is kept,
        // as a close.
        ShowContentError(context.owner + ": ChangeContainer -> attribute 'open' is wrong");
    } else {
        action.open = open ? 1 : 0;
        Read(archive, "delay", action.delay);
        Read(archive, "close_permission_delay", action.close_permission_delay);
        // Written as a negated range test so that a NaN, which fails both comparisons, is caught
        // too. A value outside the range is not clamped to the nearer end: 12.5 becomes 0, not 10.
        if (!(action.close_permission_delay >= 0.0f && action.close_permission_delay <= kMaxClosePermissionDelay)) {
            action.close_permission_delay = 0.0f;
            // The reset above happens in every mode; only the message depends on developer mode.
            // It shows the name as the content file gives it, since the level is added further
            // down.
            if (vorn::gDeveloperMode)
                ShowContentError("Container '" + action.name + "': close_permission_delay must be 0-10 seconds");
        }
    }
    action.name = QualifyName(action.name, context.level);
    events.containers.push_back(action);
}

// Shared by "Jump" and "JumpPopup", which differ only in the popup_open value that ReadJumpPopup
// adds afterwards.
GameEvent_JumpLevel ReadJumpAttributes(VFS::IOArchive& archive)
{
    GameEvent_JumpLevel action;
    Read(archive, "level_name", action.level_name);
    Read(archive, "delay", action.delay);
    Read(archive, "side", action.side);
    Read(archive, "effect_time", action.effect_time);
    // The attribute must repeat its own name as its value to switch the effect on; "true" or "1"
    // leaves the effect at its default.
    if (AttribEquals(archive, "screen_with_add", "screen_with_add"))
        action.effect = GameEvent_JumpLevel::kScreenWithAdd;
    Read(archive, "effect_pos", action.effect_pos);
    nstd::string modify;
    // A word other than the two known ones is ignored without a message, and the default modify
    // type stays.
    if (Read(archive, "effect_modify_type", modify)) {
        if (modify == "ModifyB")
            action.effect_modify_type = GameEvent_JumpLevel::kModifyB;
        else if (modify == "ModifyC")
            action.effect_modify_type = GameEvent_JumpLevel::kModifyC;
    }
    ReadFlag(archive, "play_jump_sound", action.play_jump_sound);
    return action;
}

void ReadJump(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    events.jumps.push_back(ReadJumpAttributes(archive));
}

void ReadJumpPopup(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_JumpLevel action = ReadJumpAttributes(archive);
    // Only the exact word "open" gives 1. An absent "do" or a different word gives 0, so the field
    // is set on each popup jump whatever its default was.
    action.popup_open = AttribEquals(archive, "do", "open") ? 1 : 0;
    events.jumps.push_back(action);
}

void ReadBeltPackItem(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_BeltPack action;
    Read(archive, "id", action.id);
    Read(archive, "delay", action.delay);
    nstd::string what;
    // With an absent or unknown "do" the event keeps its default action and is still added to the
    // list below.
    if (Read(archive, "do", what)) {
        if (what == "born")
            action.action = GameEvent_BeltPack::kBorn;
        else if (what == "die")
            action.action = GameEvent_BeltPack::kDie;
        else if (what == "born_no_performance")
            action.action = GameEvent_BeltPack::kBornNoPerformance;
        else if (what == "animation") {
            // The animation's name and rate are looked at for this word only; given beside "born"
            // or "die" they have no effect.
            action.action = GameEvent_BeltPack::kAnimation;
            Read(archive, "anima_name", action.anima_name);
            Read(archive, "play_rate", action.play_rate);
        }
    }
    events.beltPackItems.push_back(action);
}

void ReadParallax(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_MM action;
    Read(archive, "path", action.path);
    Read(archive, "level_name", action.level_name);
    ReadFlag(archive, "complete_current_location", action.complete_current_location);
    events.parallaxes.push_back(action);
}

// obj_name and delay, the name qualified: "SetSelect", "SetDeselect", "SetDecapture".
template <class E> E ReadNamedDelay(VFS::IOArchive& archive, const ActionContext& context)
{
    // Works for any event type that has obj_name and delay. An empty name stays empty here,
    // because QualifyName returns it unchanged; unlike "SetState" and "SetDone", these actions do
    // not fall back to the owner.
    E action;
    Read(archive, "obj_name", action.obj_name);
    Read(archive, "delay", action.delay);
    action.obj_name = QualifyName(action.obj_name, context.level);
    return action;
}

void ReadSetSelect(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    events.selects.push_back(ReadNamedDelay<GameEvent_SetSelected>(archive, context));
}

void ReadSetDeselect(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    events.deselects.push_back(ReadNamedDelay<GameEvent_SetDeselect>(archive, context));
}

void ReadSetDecapture(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    events.decaptures.push_back(ReadNamedDelay<GameEvent_Decapture>(archive, context));
}

nstd::string DialogPath(const nstd::string& path, const ActionContext& context)
{
    // No separator is put after the folder, so the folder has to end with its own: "Hall\" and
    // "intro" give "Hall\Dialogs\intro", while "Hall" would give "HallDialogs\intro".
    return context.dialogsFolder + "Dialogs\\" + path;
}

void ReadDialog(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    GameEvent_Dialog action;
    Read(archive, "path", action.path);
    Read(archive, "delay", action.delay);
    ReadFlag(archive, "hide", action.hide);
    ReadFlag(archive, "dont_skip", action.dont_skip);
    action.path = DialogPath(action.path, context);
    events.dialogs.push_back(action);
}

void ReadDialogChoiceList(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    GameEvent_DialogChoiceList action;
    Read(archive, "path", action.path);
    Read(archive, "id", action.id);
    ReadFlag(archive, "enable", action.enable);
    action.path = DialogPath(action.path, context);
    events.dialogChoiceLists.push_back(action);
}

void ReadSkipPoint(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_SkipPoint action;
    Read(archive, "level_name", action.level_name);
    Read(archive, "delay", action.delay);
    events.skipPoints.push_back(action);
}

void ReadDestroy(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_Destroy action;
    Read(archive, "level_name", action.level_name);
    events.destroys.push_back(action);
}

void ReadSetDiaryState(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_setDiaryState action;
    Read(archive, "page_name", action.page_name);
    Read(archive, "animation", action.animation);
    Read(archive, "animation_time", action.animation_time);
    Read(archive, "instead", action.instead);
    ReadFlag(archive, "open", action.open);
    bool storyPage = false;
    Read(archive, "story_page", storyPage);
    // Story pages get a prefix of their own, so page "intro" becomes "_story.intro" and cannot be
    // mixed up with an ordinary page "intro".
    if (storyPage)
        action.page_name = "_story." + action.page_name;
    events.diaryStates.push_back(action);
}

void ReadSetPhoto(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    GameEvent_setPhoto action;
    Read(archive, "name", action.name);
    ReadFlag(archive, "reset", action.reset);
    action.name = QualifyName(action.name, context.level);
    events.photos.push_back(action);
}

// A bool attribute that counts as false when absent.
bool ReadOptionalBool(VFS::IOArchive& archive, const char* name)
{
    bool value = false;
    Read(archive, name, value);
    return value;
}

// Packs four kinds of command into one text and one integer. What the two fields hold depends on
// action.command, so a receiver has to look at the command first; a new command needs its own
// packing here and the matching unpacking there.
GameEvent_VisualMode ReadVisualMode(VFS::IOArchive& archive)
{
    // Fractions travel in the integer field as thousandths: a rate of 1.5 is stored as 1500. The
    // cast cuts toward zero, so anything finer than a thousandth is lost.
    constexpr float kFixedPointScale = 1000.0f;
    // Marks a "change_image" without "front_z". It is the number that a depth of -100 would pack
    // to, so that one depth is taken by the marker.
    constexpr std::int32_t kNoFrontDepth = -100000;
    GameEvent_VisualMode action;
    Read(archive, "name", action.name);
    nstd::string command;
    Read(archive, "command", command);
    if (command == "animation") {
        action.command = GameEvent_VisualMode::kAnimation;
        Read(archive, "anima_name", action.text);
        // Without "play_rate" the animation plays at its own speed.
        float playRate = 1.0f;
        Read(archive, "play_rate", playRate);
        action.value = static_cast<std::int32_t>(playRate * kFixedPointScale);
    } else if (command == "group_show" || command == "group_hide") {
        action.command = GameEvent_VisualMode::kGroup;
        Read(archive, "group_name", action.text);
        action.value = command == "group_show" ? 1 : 0;
    } else if (command == "change_image") {
        action.command = GameEvent_VisualMode::kChangeImage;
        Read(archive, "img_front", action.text);
        float frontZ = 0.0f;
        // The result of Read decides here, not the value, so that an explicit front_z of 0 stays
        // different from none at all.
        action.value = Read(archive, "front_z", frontZ) ? static_cast<std::int32_t>(frontZ * kFixedPointScale)
                                                       : kNoFrontDepth;
    } else {
        // Also taken when "command" is absent or unknown. An element with nothing but a name
        // therefore ends up with no flag set, that is, with everything not shown.
        action.command = GameEvent_VisualMode::kShowFlags;
        bool show = ReadOptionalBool(archive, "show");
        std::int32_t flags = 0;
        if (show)
            flags |= GameEvent_VisualMode::kShow;
        if (ReadOptionalBool(archive, "show_front_image"))
            flags |= GameEvent_VisualMode::kShowFrontImage;
        // "show_linza" follows "show" unless it is given. With show true alone both flags are set;
        // with show true and show_linza false only kShow is.
        bool linza = show;
        Read(archive, "show_linza", linza);
        if (linza)
            flags |= GameEvent_VisualMode::kShowLinza;
        nstd::string flashlight;
        // There are three outcomes: on, off, or neither bit when the attribute is absent or holds
        // another word. A receiver must not read a missing "on" bit as "off".
        if (Read(archive, "flashlight_state", flashlight)) {
            if (flashlight == "turn_on")
                flags |= GameEvent_VisualMode::kFlashlightOn;
            else if (flashlight == "turn_off")
                flags |= GameEvent_VisualMode::kFlashlightOff;
        }
        action.value = flags;
    }
    return action;
}

void ReadSetVisualMode(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    events.visualModes.push_back(ReadVisualMode(archive));
}

void ReadSetOrbMode(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_VisualMode action = ReadVisualMode(archive);
    // The suffix is all that tells an orb action from a visual mode one. Both go into the same
    // list, so they are raised in the order they were read.
    action.name += ".Orb";
    events.visualModes.push_back(action);
}

void ReadSetCursorMode(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_CursorMode action;
    Read(archive, "name", action.name);
    ReadFlag(archive, "enable", action.enable);
    events.cursorModes.push_back(action);
}

void ReadSetShowHUD(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_ShowHUD action;
    // Overrides whatever the event starts with, so a "SetShowHUD" without a "show" attribute
    // stands for hiding.
    action.show = 0;
    ReadFlag(archive, "show", action.show);
    Read(archive, "delay", action.delay);
    Read(archive, "period", action.period);
    events.showHUDs.push_back(action);
}

void ReadSetHideGUIButton(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_HideGUIButton action;
    Read(archive, "id", action.id);
    ReadFlag(archive, "hide", action.hide);
    events.hideGUIButtons.push_back(action);
}

void ReadShowSGxObj(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    GameEvent_ShowSGxObj action;
    Read(archive, "path", action.path);
    events.showSGxObjs.push_back(action);
}

void ReadSetPuzzleMode(GameEvents& events, VFS::IOArchive& archive, const ActionContext& context)
{
    GameEvent_SetPuzzleMode action;
    Read(archive, "level_name", action.level_name);
    ReadFlag(archive, "skip_puzzle_button", action.skip_puzzle_button);
    // An empty name means the level the action was read in.
    if (action.level_name.empty())
        action.level_name = context.level;
    events.puzzleModes.push_back(action);
}

// A later "LocationExit" changes only the attributes it gives.
void ReadLocationExit(GameEvents& events, VFS::IOArchive& archive, const ActionContext&)
{
    // Set before any attribute is read, so even an element without attributes raises the event.
    // Several elements merge into one event: if the first gives a delay of 2 and the second only
    // show_text, the event carries both.
    events.hasLocationExit = true;
    Read(archive, "delay", events.locationExit.delay);
    ReadFlag(archive, "show_text", events.locationExit.show_text);
    ReadFlag(archive, "wait_mouse_click", events.locationExit.wait_mouse_click);
}

using ActionReader = void (*)(GameEvents&, VFS::IOArchive&, const ActionContext&);

// Pairs an element name with a plain function pointer, which lets the whole table be a
// compile-time constant. Every reader must have the ActionReader signature, even where it does not
// use the context.
struct ActionElement {
    const char* name;
    ActionReader read;
};

// Tested in this order; the first name that matches reads the element.
constexpr ActionElement kActionElements[] = {
    { "SetHintState", ReadSetHintState },
    { "TaskList", ReadTaskList },
    { "LocationSetState", ReadLocationSetState },
    { "SetState", ReadSetState },
    { "SetDone", ReadSetDone },
    { "SetContainer", ReadSetContainer },
    { "Jump", ReadJump },
    { "JumpPopup", ReadJumpPopup },
    { "BeltPackItem", ReadBeltPackItem },
    { "Parallax", ReadParallax },
    { "SetSelect", ReadSetSelect },
    { "SetDeselect", ReadSetDeselect },
    { "SetDecapture", ReadSetDecapture },
    { "Dialog", ReadDialog },
    { "Dialog_ChoiceList", ReadDialogChoiceList },
    { "SkipPoint", ReadSkipPoint },
    { "Destroy", ReadDestroy },
    { "SetDiaryState", ReadSetDiaryState },
    { "SetPhoto", ReadSetPhoto },
    { "SetVisualMode", ReadSetVisualMode },
    { "SetOrbMode", ReadSetOrbMode },
    { "SetCursorMode", ReadSetCursorMode },
    { "SetShowHUD", ReadSetShowHUD },
    { "SetHideGUIButton", ReadSetHideGUIButton },
    { "ShowSGxObj", ReadShowSGxObj },
    { "SetPuzzleMode", ReadSetPuzzleMode },
    { "LocationExit", ReadLocationExit },
};
// Stops the build when an entry is added or lost by accident; change the number together with the
// table.
static_assert(std::size(kActionElements) == 27);

} // namespace

void GameEvents::Execute() const
{
    // A list that is missing from this sequence would be filled by its reader but never raised, so
    // a new kind of action needs a line here besides its table entry.
    RaiseAll(locationSetStates);
    RaiseAll(setStates);
    RaiseAll(setDones);
    RaiseAll(dialogs);
    RaiseAll(dialogChoiceLists);
    RaiseAll(beltPackItems);
    RaiseAll(jumps);
    RaiseAll(containers);
    RaiseAll(parallaxes);
    RaiseAll(taskLists);
    RaiseAll(hintStates);
    RaiseAll(skipPoints);
    RaiseAll(puzzleModes);
    RaiseAll(photos);
    RaiseAll(diaryStates);
    // An object named in both of the next two lists gets its select first and its deselect last.
    RaiseAll(decaptures);
    RaiseAll(selects);
    RaiseAll(deselects);
    RaiseAll(visualModes);
    RaiseAll(cursorModes);
    RaiseAll(showHUDs);
    RaiseAll(hideGUIButtons);
    RaiseAll(showSGxObjs);
    // Raised after the other lists, so events meant for a level have gone out before the request
    // to destroy it.
    RaiseAll(destroys);
    if (hasLocationExit)
        Zeth::RaiseEvent(locationExit);
}

// Appends to the lists and does not clear them first, so loading twice into one record adds up the
// actions of both elements.
bool GameEvents::LoadActions(VFS::IOArchive& archive, const nstd::string& ownerName, const nstd::string& levelName,
    const nstd::string& dialogsFolder)
{
    bool any = false;
    VFS::ArchiveSection child(archive);
    // The section steps the same archive that ReadStateActions looks at, so on each turn the
    // archive's current element is the next child.
    for (child.EnterNext(); child; child.Next()) {
        if (ReadStateActions(*this, archive, ownerName, levelName, dialogsFolder))
            any = true;
    }
    return any;
}

bool ReadStateActions(GameEvents& events, VFS::IOArchive& archive, const nstd::string& ownerName,
    const nstd::string& levelName, const nstd::string& dialogsFolder)
{
    for (const ActionElement& element : kActionElements) {
        // The names are tried one after another, and an element that is no action costs a
        // comparison with the whole table. Returning at the first match keeps one element from
        // being read twice.
        if (archive.IsSection(element.name)) {
            element.read(events, archive, ActionContext { ownerName, levelName, dialogsFolder });
            return true;
        }
    }
    return false;
}

nstd::string QualifyName(const nstd::string& name, const nstd::string& levelName)
{
    // In level "Hall", "Door" becomes "Hall.Door" and "Attic.Door" stays as it is. The test for a
    // dot also makes a second call on a qualified name harmless, and the test for an empty name
    // keeps a missing one from turning into "Hall.".
    if (name.empty() || levelName.empty() || name.find('.') != nstd::string::npos)
        return name;
    return levelName + "." + name;
}

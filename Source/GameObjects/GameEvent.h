#pragma once

// The game events. Every action of a state, reaction, trigger or item is stored as the event it
// raises, so running an action list translates nothing: each record is handed as it is to the
// process-wide generator of its type (Zeth::RaiseEvent). Receivers apply the delays themselves.
//
// Object names in obj_name fields are qualified: level name, '.', object name.

#include "vorn/core/String.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

#include <cstdint>

// Action events, in the order of the lists of a GameEvents record.

struct GameEvent_LocationChageState {
    nstd::string location_name;
    nstd::string obj_name;
    nstd::string state_name;
    std::int32_t offset = 0;
};

struct GameEvent_ChangeState {
    nstd::string obj_name;
    // Empty: move by offset steps from the current state.
    nstd::string state_name;
    std::int32_t offset = 0;
    float delay = 0.0f;
};

// The shape of the actions that name an object and may wait: finishing, decapturing and selecting
// it. A saved game keeps each of them in this one form.
struct SetDoneAction {
    nstd::string obj_name;
    float delay = 0.0f;
};

struct GameEvent_setDone : SetDoneAction { };

struct GameEvent_Container {
    nstd::string name;
    std::uint8_t open = 0;
    float delay = 0.0f;
    // Seconds, 0 to 10, before the player may close the container again.
    float close_permission_delay = 0.0f;
};

struct GameEvent_JumpLevel {
    enum Effect : std::int32_t { kNoEffect = 0, kScreenWithAdd = 1 };
    enum ModifyType : std::int32_t { kModifyNone = 0, kModifyB = 1, kModifyC = 2 };

    nstd::string level_name;
    std::int32_t side = 0;
    // "JumpPopup" with do="open".
    std::uint8_t popup_open = 0;
    std::uint8_t play_jump_sound = 1;
    float delay = 0.0f;
    // Where the jump starts from: the position of the object whose click jumps.
    TVector2<float> pivot { 0.0f, 0.0f };
    std::int32_t effect = kNoEffect;
    float effect_time = -1.0f;
    Quodle::TPoint<int> effect_pos { 0, 0 };
    std::int32_t effect_modify_type = kModifyNone;
};

struct GameEvent_BeltPack {
    enum Action : std::int32_t { kBorn = 1, kBornNoPerformance = 2, kDie = 3, kAnimation = 4 };

    // The element's "do".
    std::int32_t action = kBorn;
    nstd::string id;
    nstd::string anima_name;
    float play_rate = 0.0f;
    float delay = 0.0f;
};

struct GameEvent_Dialog {
    float delay = 0.0f;
    nstd::string path;
    std::uint8_t hide = 0;
    std::uint8_t dont_skip = 0;
    std::int32_t miss_the_text = 0;
    std::uint8_t common_dialog = 0;
};

struct GameEvent_DialogChoiceList {
    nstd::string id;
    nstd::string path;
    std::uint8_t enable = 1;
};

// A parallax scene, played through the game's board switching.
struct GameEvent_MM {
    nstd::string path;
    nstd::string level_name;
    std::uint8_t complete_current_location = 0;
};

struct GameEvent_TaskList {
    float delay = 0.0f;
    nstd::string id;
};

struct GameEvent_HintState {
    nstd::string name;
};

// What the hint search found, one text per point (a developer's report).
struct GameEvent_Success_Hint {
    vorn::vector<nstd::string> texts;
};

struct GameEvent_SkipPoint {
    nstd::string level_name;
    float delay = 0.0f;
};

struct GameEvent_SetPuzzleMode {
    nstd::string level_name;
    std::uint8_t skip_puzzle_button = 0;
};

struct GameEvent_setPhoto {
    // Set by the camera when the player has taken the offered photo: the level runs the photo's
    // actions and clears the offer. Actions leave it clear.
    std::uint8_t taken = 0;
    // A "SetPhoto" action with "reset" takes the photo of that name back from the offer.
    std::uint8_t reset = 0;
    nstd::string name;
};

struct GameEvent_setDiaryState {
    nstd::string page_name;
    nstd::string animation;
    float animation_time = 0.0f;
    nstd::string instead;
    std::uint8_t open = 0;
};

struct GameEvent_Decapture : SetDoneAction { };

struct GameEvent_SetSelected : SetDoneAction { };

struct GameEvent_SetDeselect {
    float delay = 0.0f;
    // Empty: whatever is held.
    nstd::string obj_name;
};

// An object was taken in hand (selected) or put down.
struct GameEvent_isSelected {
    nstd::string name;
    std::uint8_t selected = 0;
};

struct GameEvent_VisualMode {
    enum Command : std::int32_t { kNone = 0, kShowFlags = 1, kAnimation = 2, kGroup = 3, kChangeImage = 4 };
    // Flags of kShowFlags.
    static constexpr std::int32_t kShowLinza = 1;
    static constexpr std::int32_t kShow = 2;
    static constexpr std::int32_t kShowFrontImage = 4;
    static constexpr std::int32_t kFlashlightOn = 8;
    static constexpr std::int32_t kFlashlightOff = 16;

    nstd::string name;
    std::int32_t command = kNone;
    // Flags, play rate x 1000, group shown (1) or hidden (0), or front depth x 1000.
    std::int32_t value = 0;
    // The animation, group or image name.
    nstd::string text;
};

struct GameEvent_CursorMode {
    nstd::string name;
    std::uint8_t enable = 0;
};

struct GameEvent_ShowHUD {
    std::uint8_t show = 1;
    float delay = 0.0f;
    float period = 1.0f;
};

struct GameEvent_HideGUIButton {
    nstd::string id;
    std::uint8_t hide = 0;
};

struct GameEvent_ShowSGxObj {
    nstd::string path;
};

struct GameEvent_Destroy {
    nstd::string level_name;
};

struct GameEvent_LocationExit {
    float delay = 0.0f;
    std::uint8_t wait_mouse_click = 1;
    std::uint8_t show_text = 0;
};

// Raised after a reaction's actions when the reaction names an award tune ("music/" + path).
struct GameEvent_PlayAwardMusic {
    nstd::string path;
};

// Events of the objects themselves.

// Raised by an object on its own generator whenever its right flag is set; objects linked to it
// listen there.
struct GameEvent_setRight {
    nstd::string obj_name;
    std::uint8_t right = 0;
};

// Photographing: objects that hide on photos leave the scene while show is clear.
struct GameEvent_OnPhoto {
    std::uint8_t show = 0;
};

// An object of the level changed whether it can be used, so the level's hints are out of date.
struct GameEvent_stateHaseBeenChanged {
    nstd::string level_name;
};

// An item was applied wrongly to an object that has no wrong-item reaction of its own.
struct GE_DefApplyWrongClick { };

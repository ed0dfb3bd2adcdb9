/*
 * Transfers pending game actions, sounds and animations between their records and the attributes
 * of one archive element. Each SerializeAction overload works in both directions: the archive
 * decides whether a field is read or written, so one list of attributes serves loading and saving.
 * The result speaks for the first attribute alone; the others are transferred whatever it says.
 * Pair and GivenNumber cover what a plain default cannot express: two numbers in one attribute,
 * and a number that may not have been given. Changing an attribute name or default here changes
 * how existing saves are read.
 */
#include "Profile/SavedActions.h"

#include "Profile/ProfileArchive.h"

#include <cmath>

namespace ProfileIO {

namespace {

const nstd::string kNone;

// Two numbers in one attribute, written when either differs from 0 0.
void Pair(VFS::IOArchive& archive, const char* name, float& first, float& second)
{
    // Only two zeros together are left out; 0 and 0.5 are still written as a whole. A load turns
    // the missing attribute back into two zeros, so nothing is lost.
    if (archive.IsSaving() && first == 0.0f && second == 0.0f)
        return;
    TVector2<float> pair { first, second };
    bool read = archive.Attrib(name) && VFS::ReadPair(archive.GetValueStream(), pair);
    if (archive.IsLoading()) {
        // A missing or unreadable attribute sets both numbers to 0. When the pair was read, each
        // number has its own fallback, so replacing one does not cost the other.
        first = read ? Checked(pair.x, 0.0f) : 0.0f;
        second = read ? Checked(pair.y, 0.0f) : 0.0f;
    }
}

// A number that is written when it was given, and given when it was read as a finite number.
void GivenNumber(VFS::IOArchive& archive, const char* name, float& value, std::uint8_t& given, float fallback)
{
    if (!archive.IsLoading()) {
        // The flag alone decides, not the value. A given play_rate of 1 equals its fallback but is
        // still written, and so comes back as given.
        if (given)
            VFS::SerializeAttrib(archive, name, value);
        return;
    }
    float read = fallback;
    // A missing attribute, text that is not a number, and an infinity or NaN all clear the flag.
    // The value stream is touched only when the attribute is there.
    given
        = archive.Attrib(name) && VFS::SerializeValue(archive.GetValueStream(), read) && std::isfinite(read);
    // After a refused read the local can hold an infinity or NaN, so the fallback is chosen again
    // here.
    value = given ? read : fallback;
}

} // namespace

bool SerializeAction(VFS::IOArchive& archive, SetStateAction& action)
{
    bool done = Attribute(archive, "obj_name", action.obj_name, kNone);
    Attribute(archive, "state_name", action.state_name, kNone);
    Attribute(archive, "offset", action.offset, 0);
    Attribute(archive, "delay", action.delay, 0.0f);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, SetDoneAction& action)
{
    bool done = Attribute(archive, "obj_name", action.obj_name, kNone);
    Attribute(archive, "delay", action.delay, 0.0f);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, LocationSetStateAction& action)
{
    // The location comes first here, so the result reports on it and not on obj_name, as it does
    // for SetStateAction.
    bool done = Attribute(archive, "location", action.location_name, kNone);
    Attribute(archive, "obj_name", action.obj_name, kNone);
    Attribute(archive, "state_name", action.state_name, kNone);
    Attribute(archive, "offset", action.offset, 0);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, SetVisualModeAction& action)
{
    bool done = Attribute(archive, "name", action.name, kNone);
    Attribute(archive, "command", action.command, 0);
    // Saved names and fields differ: int_param fills value and str_param fills text. Files depend
    // on the quoted names, not on the field names.
    Attribute(archive, "int_param", action.value, 0);
    Attribute(archive, "str_param", action.text, kNone);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, SkipPointAction& action)
{
    bool done = Attribute(archive, "level_name", action.level_name, kNone);
    Attribute(archive, "delay", action.delay, 0.0f);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, SetContainerAction& action)
{
    bool done = Attribute(archive, "container_name", action.name, kNone);
    // The default is true, so a record without this attribute reads as open.
    Attribute(archive, "open", action.open, true);
    Attribute(archive, "delay", action.delay, 0.0f);
    Attribute(archive, "close_permission_delay", action.close_permission_delay, 0.0f);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, DialogAction& action)
{
    bool done = Attribute(archive, "path", action.path, kNone);
    Attribute(archive, "delay", action.delay, 0.0f);
    Attribute(archive, "hide", action.hide, false);
    Attribute(archive, "dont_skip", action.dont_skip, false);
    Attribute(archive, "miss_the_text", action.miss_the_text, 0);
    Attribute(archive, "common_dialog", action.common_dialog, false);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, JumpLevelAction& action)
{
    bool done = Attribute(archive, "level_name", action.level_name, kNone);
    Attribute(archive, "side", action.side, 0);
    // popup_open is saved as "open", the name SetContainerAction also uses, but its default is
    // false here.
    Attribute(archive, "open", action.popup_open, false);
    Attribute(archive, "play_jump_sound", action.play_jump_sound, true);
    Attribute(archive, "delay", action.delay, 0.0f);
    Attribute(archive, "jump_effect_type", action.effect, 0);
    Attribute(archive, "jump_effect_subtype", action.effect_modify_type, 0);
    Attribute(archive, "jump_effect_time", action.effect_time, 0.0f);
    // The position goes out as two whole numbers in attributes of their own, not through Pair,
    // which joins two floats.
    Attribute(archive, "jump_effect_pos_x", action.effect_pos.mX, 0);
    Attribute(archive, "jump_effect_pos_y", action.effect_pos.mY, 0);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, TaskListAction& action)
{
    bool done = Attribute(archive, "task", action.id, kNone);
    Attribute(archive, "delay", action.delay, 0.0f);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, BeltPackItemAction& action)
{
    bool done = Attribute(archive, "id", action.id, kNone);
    Attribute(archive, "action", action.action, 0);
    Attribute(archive, "delay", action.delay, 0.0f);
    Attribute(archive, "string_value", action.anima_name, kNone);
    // No flag records whether this rate was given, and its default is 0; a missing rate in
    // AnimationInfo becomes 1 instead.
    Attribute(archive, "float_value", action.play_rate, 0.0f);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, GameObjects_Settings::SoundInfo& sound)
{
    // The attribute is a number but the field is a yes or no, so it passes through a local. A
    // saved 2 sets play, and the next save writes 1.
    std::int32_t play = sound.play ? 1 : 0;
    bool done = Attribute(archive, "state", play, 0);
    sound.play = play != 0;
    Attribute(archive, "path", sound.path, kNone);
    Attribute(archive, "looped", sound.looped, true);
    Attribute(archive, "use_pan", sound.panFromCaller, false);
    // The cursor-pan flag is part of the saved form; no sound entry carries it.
    std::uint8_t cursorPan = 0;
    // On a save the local is 0, and whatever a load reads into it is dropped.
    Attribute(archive, "use_cursor_pan", cursorPan, false);
    Attribute(archive, "pan_coeff", sound.pan_coeff, 0.0f);
    // Both bounds share one attribute, so loading a record without "pan" clears both, whatever
    // they held before.
    Pair(archive, "pan", sound.panMin, sound.panMax);
    Attribute(archive, "pitch_rand", sound.pitchIsRange, false);
    Pair(archive, "pitch", sound.pitchMin, sound.pitchMax);
    Pair(archive, "volume", sound.volumeMin, sound.volumeMax);
    Attribute(archive, "fade_in", sound.fade_in, 0.0f);
    Attribute(archive, "fade_out", sound.fade_out, 0.0f);
    Attribute(archive, "time_delay", sound.delay, 0.0f);
    return done;
}

bool SerializeAction(VFS::IOArchive& archive, GameObjects_Settings::AnimationInfo& animation)
{
    bool done = Attribute(archive, "id", animation.id, kNone);
    Attribute(archive, "delay", animation.delay, 0.0f);
    Attribute(archive, "state", animation.state, nstd::string("stop"));
    GivenNumber(archive, "play_rate", animation.play_rate, animation.play_rate_given, 1.0f);
    // time_given tells the fallback of -1 from a real -1: a given -1 is written and returns with
    // its flag set.
    GivenNumber(archive, "time", animation.time, animation.time_given, -1.0f);
    return done;
}

} // namespace ProfileIO

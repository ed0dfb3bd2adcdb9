/*
 * Turns the child elements of a reaction into a ReactionBody and later runs the immediate part of
 * it. ReadStateMedia walks the elements, offers each first to ReadStateActions and then to the
 * local readers, which add to the same body. RunActions executes the events and raises the award
 * music; animations, sounds and particles stay in the body as data. FindState looks a reaction up
 * by name.
 */
#include "GameObjects/GameObjects_Settings.h"

#include "GameObjects/ContentErrors.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/core/Generator.h"
#include "vorn/core/PathText.h"

namespace GameObjects_Settings {

namespace {

bool ReadAwardMusic(ReactionBody& body, VFS::IOArchive& archive)
{
    // A missing or empty path leaves music read earlier in place; a later valid element replaces
    // it, since a body holds one piece.
    nstd::string path;
    if (!VFS::SerializeAttrib(archive, "path", path) || path.empty())
        return false;
    body.awardMusic = "music/" + path;
    return true;
}

void ReadAnimation(ReactionBody& body, VFS::IOArchive& archive, const nstd::string& ownerName)
{
    AnimationInfo animation;
    VFS::SerializeAttrib(archive, "id", animation.id);
    VFS::SerializeAttrib(archive, "delay", animation.delay);
    nstd::string state;
    if (VFS::SerializeAttrib(archive, "state", state) && (state == "play" || state == "stop")) {
        animation.state = state;
        // The given flags tell an absent attribute from one written with its default value. Both
        // attributes are read only after a valid state.
        animation.play_rate_given = VFS::SerializeAttrib(archive, "play_rate", animation.play_rate) ? 1 : 0;
        animation.time_given = VFS::SerializeAttrib(archive, "time", animation.time) ? 1 : 0;
    } else {
        ShowContentError(ownerName + ": Animation -> you have to fill attribute 'state' (play or stop)");
    }
    body.animations.push_back(animation);
}

// Out-of-range values are kept, and reported to the developer.
void CheckRange(float value, float low, float high, const nstd::string& what)
{
    // The limits themselves pass: a volume of 1.0 is silent, while 1.5 is reported and still used.
    if (value < low || value > high)
        GAME_DEVELOPER_MESSAGE(what);
}

// A sound without a path cannot play and is dropped.
bool ReadSound(ReactionBody& body, VFS::IOArchive& archive, const nstd::string& ownerName)
{
    // These marks lie outside the valid ranges, so a maximum equal to one means no range was set
    // and is not checked.
    constexpr float kNoPanRange = -2.0f;
    constexpr float kNoVolumeRange = -1.0f;
    SoundInfo sound;
    sound.Read(archive);
    nstd::string pan = "gameobjects.xml " + ownerName + " Sound: pan (-1,1)";
    if (sound.panMax != kNoPanRange)
        CheckRange(sound.panMax, -1.0f, 1.0f, pan);
    CheckRange(sound.panMin, -1.0f, 1.0f, pan);
    nstd::string volume = "gameobjects.xml " + ownerName + " Sound: volume (0,1)";
    if (sound.volumeMax != kNoVolumeRange)
        CheckRange(sound.volumeMax, 0.0f, 1.0f, volume);
    CheckRange(sound.volumeMin, 0.0f, 1.0f, volume);
    if (sound.path.empty())
        return false;
    sound.path = vorn::CombinePath("./sounds/" + sound.path, nstd::string());
    body.sounds.push_back(sound);
    return true;
}

void ReadParticles(ReactionBody& body, VFS::IOArchive& archive)
{
    nstd::string state;
    VFS::SerializeAttrib(archive, "state", state);
    if (state == "play")
        body.particles.play = 1;
    else if (state == "stop")
        body.particles.play = 0;
    // Set even when the state is neither word; play then keeps its earlier value.
    body.particles.given = 1;
}

} // namespace

void ReactionBody::RunActions() const
{
    events.Execute();
    if (!awardMusic.empty())
        Zeth::RaiseEvent(GameEvent_PlayAwardMusic { awardMusic });
}

bool ReadStateMedia(ReactionBody& body, VFS::IOArchive& archive, const nstd::string& ownerName,
    const nstd::string& levelName, const nstd::string& dialogsFolder)
{
    bool any = false;
    VFS::ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (ReadStateActions(body.events, archive, ownerName, levelName, dialogsFolder)) {
            any = true;
        } else if (archive.IsSection("PlayAwardMusic")) {
            // The reader stands left of the || so that it still runs when any is already true;
            // swapped, later music would be skipped.
            any = ReadAwardMusic(body, archive) || any;
        } else if (archive.IsSection("Animation")) {
            ReadAnimation(body, archive, ownerName);
            any = true;
        } else if (archive.IsSection("PSys")) {
            ReadParticles(body, archive);
            any = true;
        } else if (archive.IsSection("Sound")) {
            any = ReadSound(body, archive, ownerName) || any;
        }
    }
    return any;
}

const Reaction* FindState(const ReactionList& reactions, const nstd::string& name)
{
    // With duplicate names the first in the list wins.
    for (const Reaction& reaction : reactions) {
        if (reaction.name == name)
            return &reaction;
    }
    return nullptr;
}

Reaction* FindState(ReactionList& reactions, const nstd::string& name)
{
    // The cast to const picks the other overload; without it this would call itself forever.
    // Dropping const again is sound because the caller's list is not const.
    return const_cast<Reaction*>(FindState(static_cast<const ReactionList&>(reactions), name));
}

} // namespace GameObjects_Settings

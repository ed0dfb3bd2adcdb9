#pragma once

// The sounds that one game object (or level) plays for its reactions: sounds loaded by path,
// entries waiting for their delay, looped entries remembered so that they start again whenever
// their level becomes active, and the containers now playing. When the player moves to another
// level, looped sounds that both levels play are carried over with a cross-fade instead of being
// restarted.

#include "GameObjects/GameObjects_Settings.h"

#include "gamelib/SoundContainer.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"
#include "vorn/sound/Sound.h"
#include "vorn/sound/SoundInstance.h"

#include <map>

namespace GameObjects_Settings {

class SoundList;

// One playing loop carried from the level the player leaves to the one he enters.
struct SoundCrossFade {
    SoundInfo from;
    SoundInfo to;
    vorn::sound::SoundInstanceHandle instance;
    vorn::sound::SoundPtr sound;
    // The list of the new level whose looped entry of the path of "to" takes the loop over. The
    // entry is looked up when the fade ends: the list may grow or forget entries meanwhile.
    SoundList* target = nullptr;
    std::uint8_t hasTarget = 0;

    // t from 0 to 1.
    void Step(float t);
    void Finish();
};

class SoundList {
public:
    SoundList() = default;
    ~SoundList();
    // Entries point at the list that holds them.
    SoundList(const SoundList&) = delete;
    SoundList& operator=(const SoundList&) = delete;

    void LoadSound(const nstd::string& path);
    // A reaction's sound; active: the owner's level plays now (or the owner always updates).
    void Add(const SoundInfo& entry, bool active);
    void Update(float dt);
    // The remembered loops, when the level becomes active.
    void StartLooped();
    // Stops the loops that play.
    void StopAll();
    // Stops everything and forgets the loaded sounds.
    void Reset();

    // The remembered loops of the level being entered, each marked with this list as its owner.
    void GatherEntries(vorn::vector<SoundInfo*>& gathered);
    // Makes a cross-fade for every loop that plays here: towards the gathered entry of the same
    // path (which then leaves the gathered list), else out.
    void HandOver(vorn::vector<SoundCrossFade>& fades, vorn::vector<SoundInfo*>& gathered);

    // A loop carried over from the previous level plays on here; false when the entry that was to
    // take it over has been forgotten meanwhile.
    bool Adopt(const SoundCrossFade& fade);

    const vorn::vector<SoundInfo>& GetDelayed() const { return mDelayed; }
    const vorn::vector<SoundInfo>& GetLooped() const { return mLooped; }
    void SetDelayed(const vorn::vector<SoundInfo>& entries) { mDelayed = entries; }
    void SetLooped(const vorn::vector<SoundInfo>& entries) { mLooped = entries; }
    bool IsLoaded(const nstd::string& path) const { return mSounds.count(path) != 0; }

private:
    struct Playing {
        boost::intrusive_ptr<gamelib::SoundContainer> container;
        SoundInfo setting;
    };

    void StartOrStop(SoundInfo& entry);
    void Start(SoundInfo& entry);
    void Forget(const nstd::string& path);

    std::map<nstd::string, vorn::sound::SoundPtr> mSounds;
    vorn::vector<SoundInfo> mLooped;
    vorn::vector<SoundInfo> mDelayed;
    vorn::vector<Playing> mPlaying;
};

} // namespace GameObjects_Settings

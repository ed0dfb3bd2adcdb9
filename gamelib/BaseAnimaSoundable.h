#pragma once

// Binds named events of a scene-graph widget or panel ("MouseEnter", "Activate" ...) to animation
// commands and sounds. Each named entry lists animation items, which set the rate, time and play
// state of the owner's animations, and sound items, which start or stop sounds, optionally after a
// delay. The owner plays an entry when its event happens and updates the sounds every frame.

#include "gamelib/SoundContainer.h"
#include "gamelib/SoundInfo.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/core/String.h"
#include "vorn/sound/Sound.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <vector>

namespace VFS {
class IOArchive;
}
namespace Zeth {
class SGxNode;
}

class BaseAnimaSoundable {
public:
    struct AnimationItem {
        bool Read(VFS::IOArchive& archive);

        nstd::string id;
        float delay = 0.0f;
        bool play_rate_changed = false;
        float play_rate = 0.0f;
        bool time_changed = false;
        float time = -1.0f;
        nstd::string state { "stop" };
    };

    struct SoundItem {
        SoundItem() = default;
        // A copy describes the same sound but starts with nothing playing.
        SoundItem(const SoundItem& other);
        SoundItem& operator=(const SoundItem& other);

        gamelib::SoundInfo info;
        vorn::sound::SoundPtr sound; // of "./sounds/" + the path; none for an empty path
        std::vector<gamelib::SoundContainerPtr> containers; // started from this item
    };

    struct AnimaSoundEntry {
        // The "Animation" and "Sound" lists of the section.
        bool Read(VFS::IOArchive& archive);

        std::vector<AnimationItem> animations;
        std::vector<SoundItem> sounds;
    };

    virtual ~BaseAnimaSoundable() = default;

    // Every child section of the current one is an entry named after it; an entry of the same
    // name is replaced.
    void LoadAnimaSounds(VFS::IOArchive& archive);
    // Binds the animation control of that name below the node, unless the id is bound already.
    void BindAnimation(const nstd::string& id, Zeth::SGxNode& node);
    // Binds the animations that any entry names, found below the node.
    void BindAnimations(Zeth::SGxNode& node);
    void SetEntry(const nstd::string& name, const AnimaSoundEntry& entry);
    // Null when there is no entry of that name.
    const AnimaSoundEntry* FindEntry(const nstd::string& name) const;
    void CopyEntries(const BaseAnimaSoundable& other);
    void ClearAnimaSounds();

    // Applies the entry's animation items and starts its sound items; nothing without an entry.
    void PlayByName(const nstd::string& name);
    // Positions the entry's animations at t of a run stretched to last duration; no sounds.
    void PlayByNameStretched(const nstd::string& name, float t, float duration);
    // Runs the delayed starts and stops, steps the fades and lets go of the sounds that ended; dt
    // in seconds.
    void UpdateSounds(float dt);

private:
    void Apply(const AnimationItem& item);
    void Start(SoundItem& item);
    void Fire(SoundItem& item, gamelib::SoundContainer& container);
    void StopMatching(const SoundItem& stop);

    std::map<nstd::string, AnimaSoundEntry> mEntries;
    std::map<nstd::string, boost::intrusive_ptr<Zeth::AnimaControl>> mAnimations;
};

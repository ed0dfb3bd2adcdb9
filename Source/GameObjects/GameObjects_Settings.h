#pragma once

// What a state or reaction of a game object carries besides its actions: animations to start or
// stop on the object's picture, a particle switch, sounds and an award tune. Read from the object
// file together with the actions; the object runs them when the reaction runs.

#include "GameObjects/GameEvents.h"

#include "gamelib/SoundInfo.h"

#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>

namespace VFS {
class IOArchive;
}

namespace GameObjects_Settings {

// An "Animation" of a reaction: starts ("play") or stops ("stop") one of the object's animations.
struct AnimationInfo {
    nstd::string id;
    float delay = 0.0f;
    std::uint8_t play_rate_given = 0;
    float play_rate = 1.0f;
    std::uint8_t time_given = 0;
    float time = -1.0f;
    nstd::string state = "stop";
};

class SoundList;

// A "Sound" of a reaction, as the object's sound list plays it.
struct SoundInfo : gamelib::SoundInfo {
    // A cross-fade from the previous level has already taken this entry over.
    std::uint8_t handed_over = 0;
    // The list that holds the entry, set when a level gathers its entries for a hand-over.
    SoundList* owner = nullptr;
};

// A "PSys" of a reaction: switches the picture's particle emission when given.
struct ParticleSetting {
    std::uint8_t play = 0;
    std::uint8_t given = 0;
};

struct ReactionBody {
    GameEvents events;
    vorn::vector<AnimationInfo> animations;
    ParticleSetting particles;
    vorn::vector<SoundInfo> sounds;
    // "music/" + the "PlayAwardMusic" path; empty when none.
    nstd::string awardMusic;

    // The actions, then the award tune. The object starts the animations and sounds itself.
    void RunActions() const;
};

struct Reaction {
    nstd::string name;
    ReactionBody body;
};

using ReactionList = vorn::vector<Reaction>;

// Reads every child of the archive's current state or reaction element: actions first, then the
// media elements. True when anything was read.
bool ReadStateMedia(ReactionBody& body, VFS::IOArchive& archive, const nstd::string& ownerName,
    const nstd::string& levelName, const nstd::string& dialogsFolder);

// The first reaction of that name; null when none.
const Reaction* FindState(const ReactionList& reactions, const nstd::string& name);
Reaction* FindState(ReactionList& reactions, const nstd::string& name);

} // namespace GameObjects_Settings

#pragma once

// The sounds of a move from one scene level to another: the loops that both levels play go on
// through a cross-fade instead of starting again, and the leaving level's other loops fade out,
// over the time of the move.

#include "GameObjects/SoundList.h"

#include "vorn/core/Vector.h"

class Level_Board;

class LevelSoundHandOver {
public:
    LevelSoundHandOver() = default;
    LevelSoundHandOver(const LevelSoundHandOver&) = delete;
    LevelSoundHandOver& operator=(const LevelSoundHandOver&) = delete;
    // Ends the fades at once.
    ~LevelSoundHandOver();

    // Before the leaving level stops its sounds: the entering level's remembered loops take over
    // the leaving level's loops of the same sound, over duration seconds. A hand-over still
    // running ends first.
    void Start(Level_Board& from, Level_Board& to, float duration);
    // dt in seconds.
    void Update(float dt);
    // The carried loops play on in their new level, the others stop.
    void Finish();
    bool IsRunning() const { return !mFades.empty(); }

private:
    void Step(float t);

    vorn::vector<GameObjects_Settings::SoundCrossFade> mFades;
    float mTime = 0.0f;
    float mDuration = 0.0f;
};

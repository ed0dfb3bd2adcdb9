#pragma once

// The voice of one dialog line: started when the line is first drawn, announced with
// "Dialog_Sound_Stopped" once it has ended, and cut off when the line goes while it still speaks.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/sound/Sound.h"
#include "vorn/sound/SoundInstance.h"

class BlackBarTextSound : public Zeth::GCRefable {
public:
    // file is the voice's name under "sounds/".
    BlackBarTextSound(const nstd::string& file, float volume, float pan, float pitch);
    ~BlackBarTextSound() override;

    // Each frame the line is shown: starts the voice the first time, then watches for its end.
    void Update();

private:
    void AnnounceStop();

    bool mStarted = false;
    bool mStopAnnounced = false;
    float mVolume;
    float mPan;
    float mPitch;
    vorn::sound::SoundPtr mSound;
    vorn::sound::SoundInstancePtr mInstance;
};

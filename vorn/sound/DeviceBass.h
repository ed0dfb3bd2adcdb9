#pragma once

// The device over the BASS library. Effects (class 0) are decoded whole into BASS samples, at the
// latest on their first play; music is streamed from its file through the virtual file system, so
// that it plays from inside ".pak" archives as well as from loose files.

#include "vorn/sound/Device.h"

namespace vorn::sound {

class DeviceBass : public Device {
public:
    // Simultaneous playbacks of one effect.
    static constexpr unsigned kMaxPlaybacks = 10;

    ~DeviceBass() override;

    SoundInstance* CreateInstance(Sound& sound) override;
    void UnloadSound(Sound& sound) override;
    // Loads the samples of every sound that somebody holds. The files are read and decoded outside
    // the sound lock, so the game thread never waits on a decode to find a sound.
    void VisitSounds() override;

    // Reads and decodes the effect's file (".ogg", else ".wav") once; a failure is not retried.
    static void LoadSample(Sound& sound);
};

// Null when the library cannot be loaded or started.
Device* CreateBassDevice();

} // namespace vorn::sound

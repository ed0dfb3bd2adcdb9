#pragma once

// The device that plays nothing: used when sound is switched off or BASS cannot be used. Instances
// still come from the pool and report that they play for a short fixed time, so that game logic
// that waits for a sound to end goes on.

#include "vorn/sound/Device.h"

namespace vorn::sound {

class DeviceNull : public Device {
public:
    SoundInstance* CreateInstance(Sound& sound) override;
    void UnloadSound(Sound& sound) override;
    void VisitSounds() override;
};

Device* CreateNullDevice();

} // namespace vorn::sound

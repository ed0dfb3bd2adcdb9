#pragma once

// The manifest's "Sound" records.

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/sound/Sound.h"

namespace Quodle {

class ResourceManager::SoundRes : public ResourceManager::BaseRes {
public:
    SoundRes()
        : BaseRes(kSoundType)
    {
    }
    bool Parse(ParseContext& context) override;
    bool Load(LoadingCursor& cursor) override;
    void Unload() override { mSound = nullptr; }
    void GetValue(boost::any& value) const override { value = mSound; }

    float mVolume = -1.0f; // below 0: the sound keeps its own
    float mPan = 0.0f;
    vorn::sound::SoundPtr mSound;
};

} // namespace Quodle

#pragma once

// The "Sound" entries of resource sections.

#include "vorn/_zeth/serial/VfsResIO.h"
#include "vorn/sound/Sound.h"

namespace VFS {

class SoundRes : public BaseRes {
public:
    bool Serialize(IOArchive& archive) override;
    bool Load(const ResLocation& location, ResMap* fallback) override;
    bool IsLoaded() const override { return mSound != nullptr; }
    void GetValue(boost::any& value) const override { value = mSound; }

    float mPan = 0.0f;
    float mVolume = -1.0f; // below 0: the sound keeps its own
    vorn::sound::SoundPtr mSound;
};

} // namespace VFS

/*
 * Loads a sound entry by trying the fallback map under its own id, then under its reference
 * target, and asks the sound registry only when there is no target.
 */
#include "vorn/sound/VfsResIO.Sound.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/sound/SoundRegistry.h"

namespace VFS {

bool SoundRes::Serialize(IOArchive& archive)
{
    BaseRes::Serialize(archive);
    SerializeAttrib(archive, "pan", mPan);
    SerializeAttrib(archive, "volume", mVolume);
    return true;
}

bool SoundRes::Load(const ResLocation& location, ResMap* fallback)
{
    if (FromFallback(fallback, mId, mSound))
        return true;
    const nstd::string target = RefTarget();
    if (!target.empty())
        return FromFallback(fallback, target, mSound);
    vorn::sound::SoundPtr sound
        = vorn::sound::GetSound(location.Resolve(mPath).c_str(), vorn::sound::Sound::kEffects);
    if (!sound)
        return false;
    if (mVolume >= 0)
        sound->mVolume = mVolume;
    // A pan of 0 counts as unset and leaves the sound's pan alone, whereas a volume of 0 is
    // applied.
    if (mPan != 0)
        sound->mPan = mPan;
    mSound = sound;
    return true;
}

} // namespace VFS

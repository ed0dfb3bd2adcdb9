#include "vorn/sound/QuodleResourceManager.Sound.h"

#include "vorn/core/NumberText.h"
#include "vorn/sound/SoundRegistry.h"

namespace Quodle {

bool ResourceManager::SoundRes::Parse(ParseContext& context)
{
    BaseRes::Parse(context);
    if (context.HasAttribute("volume"))
        vorn::StringToFloat(context.Attribute("volume"), mVolume);
    if (context.HasAttribute("pan"))
        vorn::StringToFloat(context.Attribute("pan"), mPan);
    return true;
}

bool ResourceManager::SoundRes::Load(LoadingCursor& cursor)
{
    vorn::sound::SoundPtr sound = vorn::sound::GetSound(mPath.c_str(), vorn::sound::Sound::kEffects);
    if (!sound)
        return cursor.Fail("Failed to load sound: " + mPath);
    if (mVolume >= 0)
        sound->mVolume = mVolume;
    if (mPan != 0)
        sound->mPan = mPan;
    mSound = sound;
    return true;
}

vorn::sound::SoundPtr ResourceManager::GetSound(const nstd::string& id)
{
    BaseRes* record = LoadedResource(id, kSoundType);
    return record ? static_cast<SoundRes*>(record)->mSound : nullptr;
}

vorn::sound::SoundPtr ResourceManager::RequireSound(const nstd::string& id)
{
    BaseRes* record = RequireResource(id, kSoundType);
    return record ? static_cast<SoundRes*>(record)->mSound : nullptr;
}

} // namespace Quodle

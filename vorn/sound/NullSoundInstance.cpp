#include "vorn/sound/NullSoundInstance.h"

#include "vorn/thread/Timer.h"

namespace vorn::sound {

NullSoundInstance::NullSoundInstance(Sound& sound)
    : SoundInstance(sound)
    , mEndTime(timer::ElapsedMs())
{
}

void NullSoundInstance::Pause()
{
    mPaused.store(true);
}

void NullSoundInstance::Resume()
{
    mPaused.store(false);
}

bool NullSoundInstance::IsPlaying()
{
    return timer::ElapsedMs() < mEndTime.load();
}

void NullSoundInstance::Start()
{
    mEndTime.store(timer::ElapsedMs() + (mLoop.load() ? kLoopPlayMs : kPlayMs));
}

void NullSoundInstance::Stop()
{
    mEndTime.store(timer::ElapsedMs());
}

void NullSoundInstance::SetPan(float) { }

void NullSoundInstance::SetFrequency(std::uint32_t) { }

void NullSoundInstance::SetVolume(float) { }

bool NullSoundInstance::Recycle()
{
    this->~NullSoundInstance();
    FreeElement(this);
    return true;
}

} // namespace vorn::sound

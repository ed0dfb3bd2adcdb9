#include "vorn/sound/Sound.h"

#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/SoundInstance.h"

namespace vorn::sound {

Sound::Sound(const nstd::string& name, std::uint8_t soundClass)
    : mName(name)
    , mClass(soundClass)
{
}

Sound::~Sound() = default;

void Sound::Destroy() { }

void Sound::Tick() { }

mem::SharedRef<SoundInstance> Sound::NewInstance()
{
    Device* device = CurrentDevice();
    SoundInstance* instance = device ? device->CreateInstance(*this) : nullptr;
    if (!instance)
        return {};
    // Without a control block nobody could hold the instance, nor the live list.
    if (!instance->Count()) {
        instance->Recycle();
        return {};
    }
    QueueInstance(*instance);
    return mem::SharedRef<SoundInstance>::Adopt(instance);
}

mem::SharedRef<SoundInstance> Sound::Play(bool loop)
{
    mem::SharedRef<SoundInstance> instance = NewInstance();
    if (instance) {
        instance->mVolume.store(mVolume.load());
        instance->mPan.store(mPan.load());
        instance->Play(0.0f, loop);
    }
    return instance;
}

void Sound::Play(mem::WeakRef<SoundInstance>& instance, bool loop)
{
    mem::SharedRef<SoundInstance> playing = Play(loop);
    instance = mem::WeakRef<SoundInstance>(playing.Get());
}

} // namespace vorn::sound

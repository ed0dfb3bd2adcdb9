#include "vorn/sound/Music.h"

#include "vorn/sound/SoundRegistry.h"
#include "vorn/thread/SemaphoreLock.h"

#include <map>

namespace vorn::sound {

namespace {

struct MusicMap {
    thread::Semaphore lock { 1, 1 };
    std::map<const Sound*, Music*> musics;
};

MusicMap& Map()
{
    static MusicMap map;
    return map;
}

} // namespace

Music::Music(SoundInstancePtr instance)
    : mInstance(std::move(instance))
{
}

Music::~Music()
{
    {
        thread::SemaphoreLock guard(Map().lock);
        mInstance->StopUnlessFadingOut();
        auto& musics = Map().musics;
        auto entry = musics.find(&mInstance->PlayedSound());
        // A lookup may already have put a new music in this one's place.
        if (entry != musics.end() && entry->second == this)
            musics.erase(entry);
    }
    mInstance.Reset();
}

bool Music::TryAddRef()
{
    std::int32_t count = mRefCount.load();
    while (count != 0) {
        if (mRefCount.compare_exchange_weak(count, count + 1))
            return true;
    }
    return false;
}

MusicPtr Music::Get(const char* id)
{
    thread::SemaphoreLock guard(Map().lock);
    SoundPtr sound = GetSound(id, Sound::kMusic);
    if (!sound)
        return nullptr;
    Music*& entry = Map().musics[sound.get()];
    if (entry && entry->TryAddRef())
        return MusicPtr(entry, false);
    SoundInstancePtr instance = sound->NewInstance();
    if (!instance) {
        if (!entry)
            Map().musics.erase(sound.get());
        return nullptr;
    }
    entry = new Music(std::move(instance));
    return MusicPtr(entry);
}

void Music::FadeOutAll(float t)
{
    thread::SemaphoreLock guard(Map().lock);
    for (auto& [sound, music] : Map().musics)
        music->FadeOut(t);
}

void Music::RebindAll()
{
    thread::SemaphoreLock guard(Map().lock);
    for (auto& [sound, music] : Map().musics) {
        if (SoundInstancePtr instance = music->mInstance->PlayedSound().NewInstance())
            music->mInstance = std::move(instance);
    }
}

void Music::Play(float t, bool loop)
{
    mInstance->Play(t, loop);
}

void Music::FadeOut(float t)
{
    mInstance->FadeOut(t);
}

void Music::Pause()
{
    mInstance->Pause();
}

void Music::Resume()
{
    mInstance->Resume();
}

bool Music::IsPlaying()
{
    return mInstance->IsPlaying();
}

bool Music::IsFadingOut() const
{
    return mInstance->IsFadingOut();
}

const nstd::string& Music::GetName() const
{
    return mInstance->PlayedSound().Name();
}

} // namespace vorn::sound

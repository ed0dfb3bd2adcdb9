#include "vorn/sound/SoundRegistry.h"

#include "vorn/core/Path.h"
#include "vorn/core/PathText.h"
#include "vorn/thread/SemaphoreLock.h"

#include <map>

namespace vorn::sound {

namespace {

struct Registry {
    thread::Semaphore lock { 1, 1 };
    std::map<nstd::string, Sound*> sounds; // by the folded name
};

Registry& TheRegistry()
{
    // Never destroyed: sounds still held at exit stay reachable from here.
    static Registry* registry = new Registry;
    return *registry;
}

nstd::string Key(const nstd::string& name)
{
    nstd::string key;
    for (char c : name)
        key.push_back(static_cast<char>(PathFold(c)));
    return key;
}

// Under the sound lock.
Sound* FindOrRegister(const nstd::string& name, std::uint8_t soundClass)
{
    Sound*& entry = TheRegistry().sounds[Key(name)];
    if (!entry)
        entry = new Sound(name, soundClass);
    return entry;
}

} // namespace

nstd::string SoundName(const char* path)
{
    // CombinePath resolves "." and ".." anywhere; Path drops what is left of a leading ".\".
    nstd::string name = Path(CombinePath(nstd::string(path ? path : ""), nstd::string())).Text();
    if (HasExtension(name, "ogg") || HasExtension(name, "wav"))
        name = ReplaceExtension(name, "");
    return name;
}

SoundPtr GetSound(const char* path, std::uint8_t soundClass)
{
    nstd::string name = SoundName(path);
    if (name.empty())
        return nullptr;
    thread::SemaphoreLock guard(TheRegistry().lock);
    return FindOrRegister(name, soundClass);
}

Sound* LoadSound(const char* path, std::uint8_t soundClass)
{
    nstd::string name = SoundName(path);
    if (name.empty())
        return nullptr;
    thread::SemaphoreLock guard(TheRegistry().lock);
    return FindOrRegister(name, soundClass);
}

void ForEachSound(const std::function<void(Sound&)>& visit)
{
    thread::SemaphoreLock guard(TheRegistry().lock);
    for (auto& [key, sound] : TheRegistry().sounds)
        visit(*sound);
}

void VisitSoundsWith(Sound::Visitor& visitor)
{
    ForEachSound([&visitor](Sound& sound) { visitor.Visit(sound); });
}

std::vector<SoundPtr> HeldSounds()
{
    std::vector<SoundPtr> held;
    ForEachSound([&held](Sound& sound) {
        if (sound.RefCount() != 0)
            held.emplace_back(&sound);
    });
    return held;
}

void ClearSounds()
{
    std::vector<Sound*> unheld;
    {
        thread::SemaphoreLock guard(TheRegistry().lock);
        auto& sounds = TheRegistry().sounds;
        for (auto it = sounds.begin(); it != sounds.end();) {
            if (it->second->RefCount() == 0) {
                unheld.push_back(it->second);
                it = sounds.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Sound* sound : unheld)
        delete sound;
}

} // namespace vorn::sound

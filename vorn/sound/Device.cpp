#include "vorn/sound/Device.h"

#include "vorn/sound/DeviceBass.h"
#include "vorn/sound/DeviceNull.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/Music.h"
#include "vorn/sound/SoundInstance.h"
#include "vorn/sound/SoundRegistry.h"
#include "vorn/vfs/Vfs.h"

#include <atomic>
#include <cstdlib>
#include <istream>
#include <memory>
#include <string>

namespace vorn::sound {

namespace {

constexpr std::uint32_t kPassMs = 50;
constexpr std::size_t kMaxListLine = 1023;

std::atomic<Device*> gDevice { nullptr };
std::atomic<bool> gKeepRunning { true };

// A thread object starts once, so every run after a StopDevice gets a new one.
std::unique_ptr<Device::UpdateThread>& UpdateThreadSlot()
{
    static std::unique_ptr<Device::UpdateThread> thread;
    return thread;
}

// exit() destroys statics while the update thread may still walk them, and the thread slot's
// destructor would wait for a thread that nobody told to stop: a process that exits with the
// device up would hang. This handler stops the thread first.
void StopUpdateThread()
{
    gKeepRunning.store(false);
    if (std::unique_ptr<Device::UpdateThread>& thread = UpdateThreadSlot())
        thread->Wait();
}

// Handlers run before the destructors of statics made before their registration, so the
// instance list and the thread slot are made first.
void StopUpdateThreadAtExit()
{
    static const bool registered = [] {
        VisitInstances([](SoundInstance&) {});
        UpdateThreadSlot();
        return std::atexit(StopUpdateThread) == 0;
    }();
    (void)registered;
}

} // namespace

void Device::UpdateThread::Run()
{
    while (gKeepRunning.load()) {
        UpdateInstances();
        ForEachSound([](Sound& sound) { sound.Tick(); });
        thread::Sleep(kPassMs);
    }
}

Device* CurrentDevice()
{
    return gDevice.load();
}

bool InitSound(const char* effectsList, const char* musicList)
{
    // A device that runs already stays: a second one would be lost.
    if (!gDevice.load())
        gDevice.store(CreateBassDevice());
    return StartDevice(effectsList, musicList);
}

bool StartDevice(const char* effectsList, const char* musicList)
{
    if (!gDevice.load())
        gDevice.store(CreateNullDevice());
    if (effectsList)
        PreloadList(effectsList, Sound::kEffects);
    if (musicList)
        PreloadList(musicList, Sound::kMusic);
    gKeepRunning.store(true);
    std::unique_ptr<Device::UpdateThread>& thread = UpdateThreadSlot();
    if (thread && thread->GetState() == thread::Thread::kStarted)
        return false;
    Music::RebindAll();
    StopUpdateThreadAtExit();
    thread = std::make_unique<Device::UpdateThread>();
    return thread->Start();
}

void StopDevice()
{
    StopUpdateThread();
    Music::FadeOutAll(0.0f);
    StopAllInstances();
    Device* device = gDevice.load();
    if (device) {
        VisitInstances([](SoundInstance& held) { held.Detach(); });
        ForEachSound([device](Sound& sound) { device->UnloadSound(sound); });
    }
    ClearSounds();
    gDevice.store(nullptr);
    delete device;
}

void PreloadList(const char* path, std::uint8_t soundClass)
{
    std::shared_ptr<std::istream> list = vfs::OpenStream(path);
    if (!list)
        return;
    std::string line;
    while (std::getline(*list, line)) {
        if (line.size() > kMaxListLine)
            line.resize(kMaxListLine);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            LoadSound(line.c_str(), soundClass);
    }
}

} // namespace vorn::sound

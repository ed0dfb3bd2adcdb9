#pragma once

// The process-wide sound output: one device at a time (the BASS device, or the silent one when
// BASS cannot be used or sound is switched off), and the update thread that every 50 ms brings
// each playing instance up to date, starts the queued ones and recycles finished ones.
//
// Sounds, instances and music belong to the audio layer, not to the device: stopping the device
// stops every instance and gives back what the device loaded, but whatever somebody still holds
// stays valid, and a device started later plays it. So the title screen can switch to the silent
// device at run time while its widgets hold sounds.

#include "vorn/thread/VornThread.h"

#include <cstdint>

namespace vorn::sound {

class Sound;
class SoundInstance;

class Device {
public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    // A new instance of the sound in the instance pool, or null (pool exhausted, file missing).
    virtual SoundInstance* CreateInstance(Sound& sound) = 0;
    // Gives back what the device loaded for the sound.
    virtual void UnloadSound(Sound& sound) = 0;
    // Loads ahead what the sounds that anybody holds need (the loading thread calls it at the end
    // of building a location).
    virtual void VisitSounds() = 0;

    class UpdateThread : public thread::Thread {
    protected:
        void Run() override;
    };
};

// Null while no device runs.
Device* CurrentDevice();

// Makes the BASS device (when the library can be used) and then does what StartDevice does.
bool InitSound(const char* effectsList, const char* musicList);
// Makes the silent device when none exists, registers the sounds of the lists given (effects with
// class 0, music with class 1) and starts a run of the update thread; false when one is running.
bool StartDevice(const char* effectsList, const char* musicList);
// Ends the update thread, stops every music and instance, gives back what the device loaded,
// deletes the sounds nobody holds, and deletes the device.
void StopDevice();
// Registers the sound of every non-empty line of a text file; nothing when it does not open.
void PreloadList(const char* path, std::uint8_t soundClass);

} // namespace vorn::sound

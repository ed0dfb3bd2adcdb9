/*
 * Builds silent instances in place in pool elements, giving null when the pool has none left; the
 * device loads nothing, so unloading and visiting have no work.
 */
#include "vorn/sound/DeviceNull.h"

#include "vorn/core/FixedPool.h"
#include "vorn/sound/NullSoundInstance.h"

#include <new>

namespace vorn::sound {

static_assert(sizeof(NullSoundInstance) <= SoundInstance::kPoolElementSize);

SoundInstance* DeviceNull::CreateInstance(Sound& sound)
{
    void* element = SoundInstance::Pool().Alloc();
    return element ? new (element) NullSoundInstance(sound) : nullptr;
}

void DeviceNull::UnloadSound(Sound&) { }

void DeviceNull::VisitSounds() { }

Device* CreateNullDevice()
{
    return new DeviceNull;
}

} // namespace vorn::sound

#pragma once

// Every sound by its normalised path, compared without regard to case, under the sound lock. A
// sound is registered on its first request and stays registered while a device runs, so that the
// samples the loading thread loads for a location are still there when the location plays.

#include "vorn/core/String.h"
#include "vorn/sound/Sound.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vorn::sound {

// The registry's name for a path: normalised ('\' separators, "." and ".." resolved), without a
// ".ogg" or ".wav" extension, since the device looks for both.
nstd::string SoundName(const char* path);

// The sound registered for the path, registering it on a miss; a later request with another class
// keeps the first one's. Null only for an empty path.
SoundPtr GetSound(const char* path, std::uint8_t soundClass);
// The same without adding a reference. An entry of the same name is kept: replacing it would
// leave its holders with a sound that no registry walk reaches.
Sound* LoadSound(const char* path, std::uint8_t soundClass);

// Walk the registry in key order under the sound lock.
void ForEachSound(const std::function<void(Sound&)>& visit);
void VisitSoundsWith(Sound::Visitor& visitor);
// The sounds that somebody holds, each with one more reference, taken under the sound lock so that
// the caller can work on them (load, unload) without it.
std::vector<SoundPtr> HeldSounds();

// Deletes every sound that nobody holds. Sounds still held stay registered, so that their holders
// keep valid sounds and a device started later plays them.
void ClearSounds();

} // namespace vorn::sound

#include "vorn/sound/SoundResourceKinds.h"

#include "vorn/sound/QuodleResourceManager.Sound.h"
#include "vorn/sound/VfsResIO.Sound.h"

namespace vorn::sound {

namespace {

const Quodle::ResourceManager::ResFactory<Quodle::ResourceManager::SoundRes> gSoundSection("Sound");
const VFS::ResFactoryOf<VFS::SoundRes> gSoundFactory("Sound");

} // namespace

void LinkSoundResourceKinds() { }

} // namespace vorn::sound

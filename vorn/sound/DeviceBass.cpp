#include "vorn/sound/DeviceBass.h"

#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/core/FixedPool.h"
#include "vorn/sound/BassApi.h"
#include "vorn/sound/BassLoader.h"
#include "vorn/sound/BassSoundInstance.h"
#include "vorn/sound/SoundFileCheck.h"
#include "vorn/sound/SoundRegistry.h"
#include "vorn/vfs/Vfs.h"

#include <istream>
#include <memory>
#include <new>
#include <vector>

namespace vorn::sound {

static_assert(sizeof(BassSoundInstance) <= SoundInstance::kPoolElementSize);

namespace {

using FileData = std::vector<char>;

// A sound is read whole and decoded at load: a minute of the best Vorbis quality is some megabytes.
// Music is read as it plays, so its size costs no memory: an hour of it at that quality.
constexpr vfs::ReadLimit kSoundFile { std::uint64_t { 32 } << 20, "sound" };
constexpr vfs::ReadLimit kMusicFile { std::uint64_t { 256 } << 20, "music" };

std::shared_ptr<std::istream> OpenSoundFile(const Sound& sound, const char* extension)
{
    return vfs::OpenStream(
        (sound.Name() + extension).c_str(), vfs::kOpenRead, sound.IsMusic() ? kMusicFile : kSoundFile);
}

// A sound file that is there but does not decode, or decodes only in part: reported once, naming
// it. A missing one is not: the game asks for default sounds that a game need not have.
void ReportDamagedSound(const Sound& sound, const char* extension, const char* cause)
{
    Quodle::ReportDamagedFile(sound.Name() + extension, sound.IsMusic() ? "music" : "sound", cause);
}

// The whole file in one read; null when it is empty or cannot be read.
std::unique_ptr<FileData> ReadWhole(std::istream& file)
{
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size <= 0 || !file)
        return nullptr;
    auto data = std::make_unique<FileData>(static_cast<std::size_t>(size));
    file.read(data->data(), size);
    if (file.gcount() != size)
        return nullptr;
    return data;
}

// A music file that the library reads through the functions below while the stream plays; the
// library closes it once, when it is done with it.
struct MusicFile {
    std::shared_ptr<std::istream> stream;

    static MusicFile& Of(void* user) { return *static_cast<MusicFile*>(user); }

    static void Close(void* user) { delete &Of(user); }
    static QWORD Length(void* user)
    {
        std::istream& in = *Of(user).stream;
        in.clear();
        std::streampos here = in.tellg();
        in.seekg(0, std::ios::end);
        std::streampos end = in.tellg();
        in.seekg(here);
        return end < 0 ? 0 : static_cast<QWORD>(end);
    }
    static DWORD Read(void* buffer, DWORD length, void* user)
    {
        std::istream& in = *Of(user).stream;
        in.read(static_cast<char*>(buffer), length);
        return static_cast<DWORD>(in.gcount());
    }
    static BOOL Seek(QWORD offset, void* user)
    {
        std::istream& in = *Of(user).stream;
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        return in.good();
    }
};

constexpr BASS_FILEPROCS kMusicFileProcs { MusicFile::Close, MusicFile::Length, MusicFile::Read,
    MusicFile::Seek };

DWORD CreateMusicStream(std::shared_ptr<std::istream> file, std::unique_ptr<FileData>& memory)
{
    const BassApi* api = Bass();
    if (api->BASS_StreamCreateFileUser)
        return api->BASS_StreamCreateFileUser(0, 0, &kMusicFileProcs, new MusicFile { std::move(file) });
    memory = ReadWhole(*file);
    if (!memory)
        return 0;
    return BassCreateFileStream(TRUE, memory->data(), 0, memory->size(), 0);
}

// A stream of the music's ".ogg" file: read as it plays where the library takes our file functions,
// else from a copy in memory that the instance keeps. A file that gives no stream is not opened
// again while the device runs.
DWORD OpenMusicStream(Sound& sound, std::unique_ptr<FileData>& memory)
{
    if (sound.mLoadFailed.load() || !Bass())
        return 0;
    std::shared_ptr<std::istream> file = OpenSoundFile(sound, ".ogg");
    if (!file)
        return 0;
    // The file's ends are looked at on its first opening only: a music is opened on each start.
    const char* damage = sound.mFileChecked.exchange(true) ? nullptr : FindSoundFileDamage(*file);
    DWORD stream = CreateMusicStream(std::move(file), memory);
    if (!stream) {
        sound.mLoadFailed.store(true);
        ReportDamagedSound(sound, ".ogg", damage ? damage : "it does not decode as Ogg Vorbis");
    } else if (damage) {
        ReportDamagedSound(sound, ".ogg", damage);
    }
    return stream;
}

DWORD OpenEffectChannel(Sound& sound)
{
    if (!sound.mSample.load() && !sound.mLoadFailed.load())
        DeviceBass::LoadSample(sound);
    const BassApi* api = Bass();
    HSAMPLE sample = sound.mSample.load();
    if (!sample || !api || !api->BASS_SampleGetChannel)
        return 0;
    return api->BASS_SampleGetChannel(sample, TRUE);
}

} // namespace

DeviceBass::~DeviceBass()
{
    BassLoader::Unload();
}

void DeviceBass::LoadSample(Sound& sound)
{
    if (sound.mLoadFailed.load() || sound.mSample.load() || sound.IsMusic())
        return;
    const char* extension = ".ogg";
    std::shared_ptr<std::istream> file = OpenSoundFile(sound, extension);
    if (!file) {
        extension = ".wav";
        file = OpenSoundFile(sound, extension);
    }
    if (!file) {
        sound.mLoadFailed.store(true);
        return;
    }
    const char* damage = FindSoundFileDamage(*file);
    std::unique_ptr<FileData> data = ReadWhole(*file);
    HSAMPLE sample = data
        ? BassLoadSample(TRUE, data->data(), 0, static_cast<DWORD>(data->size()), kMaxPlaybacks, 0)
        : 0;
    if (!sample) {
        sound.mLoadFailed.store(true);
        ReportDamagedSound(sound, extension, damage ? damage : "it does not decode as Ogg Vorbis or WAV");
        return;
    }
    if (damage)
        ReportDamagedSound(sound, extension, damage);
    // Another thread may have loaded the same sound meanwhile: one sample stays.
    std::uint32_t none = 0;
    if (!sound.mSample.compare_exchange_strong(none, sample)) {
        const BassApi* api = Bass();
        if (api && api->BASS_SampleFree)
            api->BASS_SampleFree(sample);
    }
}

SoundInstance* DeviceBass::CreateInstance(Sound& sound)
{
    void* element = SoundInstance::Pool().Alloc();
    if (!element)
        return nullptr;
    std::unique_ptr<FileData> memory;
    DWORD channel = sound.IsMusic() ? OpenMusicStream(sound, memory) : OpenEffectChannel(sound);
    if (!channel) {
        SoundInstance::Pool().Free(element);
        return nullptr;
    }
    return new (element) BassSoundInstance(sound, channel, BassChannelRate(channel), std::move(memory));
}

void DeviceBass::UnloadSound(Sound& sound)
{
    HSAMPLE sample = sound.mSample.exchange(0);
    const BassApi* api = Bass();
    if (sample && api && api->BASS_SampleFree)
        api->BASS_SampleFree(sample);
    sound.mLoadFailed.store(false);
    sound.mFileChecked.store(false);
}

void DeviceBass::VisitSounds()
{
    for (const SoundPtr& sound : HeldSounds())
        LoadSample(*sound);
}

Device* CreateBassDevice()
{
    if (!BassLoader::Load(nullptr))
        return nullptr;
    return new DeviceBass;
}

} // namespace vorn::sound

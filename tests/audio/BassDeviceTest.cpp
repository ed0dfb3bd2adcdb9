#include "AudioTestSupport.h"

#include "compat/bass/Bass.h"
#include "compat/bass/Bass22.h"
#include "compat/bass/BassModule.h"
#include "support/SoundFixtures.h"
#include "support/PakBuilder.h"
#include "support/TempDir.h"
#include "vorn/sound/BassLoader.h"
#include "vorn/sound/BassSoundInstance.h"
#include "vorn/sound/DeviceBass.h"
#include "vorn/sound/DeviceNull.h"
#include "vorn/sound/MasterVolume.h"
#include "vorn/sound/Music.h"
#include "vorn/vfs/Vfs.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace vorn::sound;
using audio_test::FreeInstances;
using audio_test::WaitFor;

namespace {

constexpr float kAmplitude = 0.5f;

// The sounds the tests play, all inside one ".pak": effects as Ogg and as WAV, a 22,050 Hz effect,
// and a music.
const std::vector<testing_support::PakMember>& PakMembers()
{
    // Built on the first call and reused afterwards. A 441 Hz tone has exactly 100 samples per
    // period at 44,100 Hz, and 50 at 22,050 Hz.
    static const std::vector<testing_support::PakMember> members = [] {
        bass_test::Frames tone = bass_test::Sine(44100, 1, 441, kAmplitude, 0.5);
        return std::vector<testing_support::PakMember> {
            { "sfx/tone_ogg.ogg", bass_test::MakeOgg(tone, 44100, 1) },
            { "sfx/tone_wav.wav", bass_test::MakeWav(tone, 44100, 1, 16) },
            { "sfx/slow.wav",
                bass_test::MakeWav(bass_test::Sine(22050, 1, 441, kAmplitude, 0.5), 22050, 1, 16) },
            { "music/theme.ogg",
                bass_test::MakeOgg(bass_test::Sine(44100, 2, 330, kAmplitude, 1.0), 44100, 2) },
        };
    }();
    return members;
}

float ChannelAttribute(DWORD channel, DWORD attribute)
{
    // No test expects -1000, so a call that writes nothing fails the comparison instead of passing
    // by chance.
    float value = -1000;
    BASS_ChannelGetAttribute(channel, attribute, &value);
    return value;
}

DWORD ChannelOf(const SoundInstancePtr& instance)
{
    // The cast is unchecked: the instance must be non-null and come from the BASS device.
    return static_cast<BassSoundInstance*>(instance.Get())->Channel();
}

// The BASS device with no output, so that the test pulls the mix; every sound comes from the pak.
class BassDevice : public audio_test::DeviceTest {
protected:
    void SetUp() override
    {
        compat::bass::ResetBassSwitches();
        // The output has to be chosen before a device starts, and the mount table must exist
        // before the pak is mounted into it.
        BassLoader::SetOutputDevice(BassLoader::kNoOutput);
        testing_support::WritePak(dir / "sounds.pak", PakMembers());
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(
            vorn::vfs::MountPakFile(nstd::string((dir / "sounds.pak").string().c_str()), nstd::string()));
    }
    void TearDown() override
    {
        // The device stops first because its music streams read through the file system; only then
        // can the mount table go. The global settings are restored last, so no test inherits
        // another's.
        DeviceTest::TearDown();
        vorn::vfs::DestroyMountTable();
        BassLoader::SetOutputDevice(BassLoader::kDefaultOutput);
        compat::bass::ResetBassSwitches();
        gSoundMasterVolume = 1.0f;
    }

    void StartBass()
    {
        // InitSound also succeeds when it falls back to the silent device, so the type is checked
        // too. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(InitSound(nullptr, nullptr));
        ASSERT_NE(dynamic_cast<DeviceBass*>(CurrentDevice()), nullptr);
    }

    testing_support::TempDir dir;
};

TEST_F(BassDevice, MixesOggAndWavEffectsWithTheirVolumeAndPan)
{
    struct Case {
        const char* path;
        float volume, pan, master;
        float left, right; // gains on each side
    };
    // The master volume scales the volume, and pan weakens the opposite side. The second case
    // gives 1.0 * 0.5 = 0.5 on the right and half of that, 0.25, on the left.
    const Case cases[] = {
        { "sfx/tone_ogg", 0.5f, -1.0f, 1.0f, 0.5f, 0.0f },
        { "sfx/tone_wav", 1.0f, 0.5f, 0.5f, 0.25f, 0.5f },
    };
    StartBass();
    // A sine's RMS is its peak divided by the square root of 2, here about 0.354, so a gain of 0.5
    // should measure about 0.177.
    const float fullRms = kAmplitude / std::sqrt(2.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gSoundMasterVolume = c.master;
        SoundPtr sound = GetSound(c.path, Sound::kEffects);
        sound->mVolume = c.volume;
        sound->mPan = c.pan;
        SoundInstancePtr instance = sound->Play(false);
        ASSERT_TRUE(instance);
        DWORD channel = ChannelOf(instance);
        EXPECT_FLOAT_EQ(ChannelAttribute(channel, BASS_ATTRIB_VOL), c.volume * c.master)
            << "sent by Play at once";
        ASSERT_TRUE(WaitFor([&] { return ChannelAttribute(channel, BASS_ATTRIB_PAN) == c.pan; }))
            << "the update thread sends the pan";

        // 8820 frames are 0.2 s at 44,100 Hz, well inside the half-second tone, so its end cannot
        // lower the RMS.
        bass_test::Frames mix = bass_test::Render(8820);
        EXPECT_NEAR(bass_test::Rms(mix, 0, 0, 8820), c.left * fullRms, 0.02f);
        EXPECT_NEAR(bass_test::Rms(mix, 1, 0, 8820), c.right * fullRms, 0.02f);

        // The mix sums whatever is playing, so this tone must be gone before the next case is
        // measured.
        instance->FadeOut(0.0f);
        ASSERT_TRUE(WaitFor([&] { return !instance->IsPlaying(); }));
    }
}

TEST_F(BassDevice, TheEleventhPlaybackOfAnEffectGetsNoInstance)
{
    StartBass();
    SoundPtr sound = GetSound("sfx/tone_wav", Sound::kEffects);
    // The vector keeps the instances referenced, so the last check shows that stopping frees a
    // place even while the pointer is still held.
    std::vector<SoundInstancePtr> playing;
    for (unsigned i = 0; i < DeviceBass::kMaxPlaybacks; ++i) {
        playing.push_back(sound->Play(true));
        ASSERT_TRUE(playing.back()) << i;
    }
    EXPECT_FALSE(sound->Play(true));
    playing.front()->FadeOut(0.0f);
    ASSERT_TRUE(WaitFor([&] { return !playing.front()->IsPlaying(); }));
    EXPECT_TRUE(sound->Play(false)) << "a stopped playback frees its place";
}

TEST_F(BassDevice, PitchScalesTheFilesOwnRate)
{
    struct Case {
        const char* path;
        float semitones;
        float hz;
    };
    // The rate is the file's own times 2^(semitones / 12). Two octaves up from 44,100 Hz would be
    // 176,400 Hz, which is held at 100,000; one octave up from 22,050 Hz is 44,100.
    const Case cases[] = {
        { "sfx/slow", -12, 11024 }, // 22049 Hz for a 44.1 kHz file, halved for this 22.05 kHz one
        { "sfx/slow", 12, 44100 },
        { "sfx/tone_wav", 24, 100000 },
        { "sfx/tone_wav", -12, 22049 },
    };
    StartBass();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.semitones);
        SoundInstancePtr instance = GetSound(c.path, Sound::kEffects)->Play(true);
        ASSERT_TRUE(instance);
        instance->SetPitch(c.semitones);
        DWORD channel = ChannelOf(instance);
        EXPECT_TRUE(WaitFor([&] { return ChannelAttribute(channel, BASS_ATTRIB_FREQ) == c.hz; }))
            << ChannelAttribute(channel, BASS_ATTRIB_FREQ);
        instance->FadeOut(0.0f);
    }
}

TEST_F(BassDevice, EffectAndMusicPlayFromThePakOnTheSystemOutput)
{
    // The final 0 keeps a driver already set in the environment. This and the output choice must
    // both come before StartBass.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    BassLoader::SetOutputDevice(BassLoader::kDefaultOutput);
    StartBass();
    SoundInstancePtr effect = GetSound("sfx/tone_ogg", Sound::kEffects)->Play(false);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->IsPlaying());
    MusicPtr music = Music::Get("music/theme");
    ASSERT_TRUE(music);
    music->Play(0.5f, true);
    EXPECT_TRUE(music->IsPlaying());
    effect.Reset();
    music.reset();
    StopDevice();
    EXPECT_EQ(CurrentDevice(), nullptr);
}

TEST_F(BassDevice, MissingFilesPlayNothing)
{
    StartBass();
    // A missing effect still yields a sound object and fails only at Play, which sets mLoadFailed.
    // Missing music yields no object at all.
    SoundPtr missing = GetSound("sfx/nowhere", Sound::kEffects);
    EXPECT_FALSE(missing->Play(false));
    EXPECT_TRUE(missing->mLoadFailed);
    EXPECT_FALSE(Music::Get("music/nowhere"));
}

TEST_F(BassDevice, VisitSoundsLoadsTheSamplesOfHeldSoundsOnly)
{
    StartBass();
    SoundPtr held = GetSound("sfx/tone_wav", Sound::kEffects);
    // The returned pointer is dropped at once, so the test does not hold this sound while
    // VisitSounds runs. Fetching it again afterwards shows that it was skipped.
    GetSound("sfx/tone_ogg", Sound::kEffects);
    SoundPtr music = GetSound("music/theme", Sound::kMusic);
    CurrentDevice()->VisitSounds();
    EXPECT_NE(held->mSample, 0u);
    EXPECT_EQ(GetSound("sfx/tone_ogg", Sound::kEffects)->mSample, 0u);
    EXPECT_EQ(music->mSample, 0u) << "music is streamed, never loaded whole";
}

TEST_F(BassDevice, TheSilentDeviceTakesOverWhenBassCannotBeUsed)
{
    struct Case {
        const char* name;
        bool missing, initFails;
        std::size_t boxes;
    };
    // A missing library is reported in a message box, a failed start is not; InitSound succeeds in
    // both cases.
    const Case cases[] = { { "library missing", true, false, 1 }, { "start fails", false, true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        compat::bass::SetBassLibraryMissing(c.missing);
        compat::bass::SetBassInitFails(c.initFails);
        ASSERT_TRUE(InitSound(nullptr, nullptr));
        EXPECT_NE(dynamic_cast<DeviceNull*>(CurrentDevice()), nullptr);
        ASSERT_EQ(boxes.boxes().size(), c.boxes);
        if (c.boxes) {
            EXPECT_NE(boxes.boxes()[0].text.find("cant find/load bass lib"), std::string::npos);
        }
        EXPECT_TRUE(GetSound("sfx/tone_wav", Sound::kEffects)->Play(false)) << "silent instances still play";
        StopDevice();
    }
    // The last case left the library failing to start, so the switches are reset before BASS is
    // tried again.
    compat::bass::ResetBassSwitches();
    StartBass(); // a failed attempt left nothing behind
}

TEST_F(BassDevice, HeldSoundsMusicAndInstancesSurviveTheSwitchToTheSilentDevice)
{
    StartBass();
    SoundPtr sound = GetSound("sfx/tone_wav", Sound::kEffects);
    SoundInstancePtr instance = sound->Play(true);
    MusicPtr music = Music::Get("music/theme");
    ASSERT_TRUE(instance && music);
    music->Play(0.0f, true);

    StopDevice();
    EXPECT_EQ(sound->mSample, 0u) << "the sample went with the library";
    EXPECT_FALSE(instance->IsPlaying());
    instance->Play(0.0f, true); // a held instance of the old device does nothing, safely
    // Called directly, StartDevice brings up the silent device although the library is usable. The
    // sound and music objects obtained under BASS then play on it without being fetched again.
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    EXPECT_NE(dynamic_cast<DeviceNull*>(CurrentDevice()), nullptr);
    EXPECT_TRUE(sound->Play(false));
    music->Play(0.0f, true);
    EXPECT_TRUE(music->IsPlaying());
    instance.Reset();
    music.reset();
    sound.reset();
}

// A table that records which of the library's functions the device calls, forwarding each call to
// the stand-in library, and reports the version a test chooses.
class RecordingLibrary {
public:
    // Construct it before StartBass, because the device looks its functions up when it starts. The
    // version is stored first since Export reads it to choose between the two forms.
    explicit RecordingLibrary(DWORD version)
    {
        sVersion = version;
        {
            std::lock_guard<std::mutex> guard(sLock);
            sCalls.clear();
            sAttributes.clear();
        }
        // The unary plus turns the lambda into a plain function pointer. It bypasses Recorder, so
        // version queries do not show up in Called.
        mModule.Export("BASS_GetVersion", reinterpret_cast<void*>(+[]() -> DWORD { return sVersion; }));
        Export<BASS_Init>("BASS_Init");
        Export<BASS_Free>("BASS_Free");
        Export<BASS_Stop>("BASS_Stop");
        Export<BASS_Start>("BASS_Start");
        Export<BASS_SetConfig>("BASS_SetConfig");
        Export<BASS_ChannelStop>("BASS_ChannelStop");
        Export<BASS_ChannelPlay>("BASS_ChannelPlay");
        Export<BASS_ChannelPause>("BASS_ChannelPause");
        Export<BASS_ChannelIsActive>("BASS_ChannelIsActive");
        Export<BASS_SampleGetChannel>("BASS_SampleGetChannel");
        Export<BASS_StreamFree>("BASS_StreamFree");
        Export<BASS_SampleFree>("BASS_SampleFree");
        Export<BASS_ChannelGetInfo>("BASS_ChannelGetInfo");
        Export<BASS_StreamCreateFile>("BASS_StreamCreateFile");
        Export<BASS_SampleLoad>("BASS_SampleLoad");
        Export<BASS_ChannelFlags>("BASS_ChannelFlags");
        Export<BASS_ChannelSetAttribute>("BASS_ChannelSetAttribute");
        Export<BASS_StreamCreateFileUser>("BASS_StreamCreateFileUser");
        // The 2.2 forms, under their own labels; the device finds them by the same names.
        Export<compat::bass::v22::StreamCreateFile>("BASS_StreamCreateFile", "BASS_StreamCreateFile 2.2");
        Export<compat::bass::v22::SampleLoad>("BASS_SampleLoad", "BASS_SampleLoad 2.2");
        Export<compat::bass::v22::ChannelSetFlags>("BASS_ChannelSetFlags");
        // Exports the local SetAttributes, which stores its arguments before forwarding, so both
        // the call and its values are recorded.
        Export<SetAttributes>("BASS_ChannelSetAttributes");
        compat::bass::SetBassModuleOverride(&mModule);
    }
    // The device gives the library back before the table goes.
    ~RecordingLibrary()
    {
        StopDevice();
        compat::bass::SetBassModuleOverride(nullptr);
    }

    // The library then lacks the function.
    void Remove(const char* name) { mModule.Export(name, nullptr); }

    static bool Called(const std::string& label)
    {
        std::lock_guard<std::mutex> guard(sLock);
        return sCalls.count(label) != 0;
    }
    static std::vector<std::array<int, 3>> Attributes()
    {
        // Returns a copy made under the lock, because the update thread may add entries while the
        // test reads them.
        std::lock_guard<std::mutex> guard(sLock);
        return sAttributes;
    }

private:
    // Table entries are plain function pointers with no object behind them, so each F gets its own
    // static Call, with return and argument types deduced from the pointer.
    template <auto F> struct Recorder;
    template <class R, class... A, R (*F)(A...)> struct Recorder<F> {
        static R Call(A... args)
        {
            Record(reinterpret_cast<void*>(F));
            return F(args...);
        }
    };

    static void Record(void* function)
    {
        // The lock covers only the bookkeeping; Call forwards to the library after it is released.
        std::lock_guard<std::mutex> guard(sLock);
        sCalls.insert(sLabels[function]);
    }
    static BOOL SetAttributes(DWORD channel, int frequency, int volume, int pan)
    {
        {
            std::lock_guard<std::mutex> guard(sLock);
            sAttributes.push_back({ frequency, volume, pan });
        }
        return compat::bass::v22::ChannelSetAttributes(channel, frequency, volume, pan);
    }

    // Exports F under name. The 2.2 and 2.4 forms share names, so the version decides which one
    // the table keeps: the one exported last for a name wins only for its own version.
    template <auto F> void Export(const char* name, const char* label = nullptr)
    {
        // With version 0x20002, an unlabelled "BASS_SampleLoad" has only22 false and is22 true and
        // is skipped, while the labelled one goes in. Names outside the version-specific list,
        // such as "BASS_Init", are exported either way. Any version other than 0x20002 gets the
        // 2.4 forms.
        bool only22 = label != nullptr || std::string(name) == "BASS_ChannelSetFlags"
            || std::string(name) == "BASS_ChannelSetAttributes";
        bool is22 = sVersion == 0x20002;
        bool versionSpecific = only22 || std::string(name) == "BASS_StreamCreateFile"
            || std::string(name) == "BASS_SampleLoad" || std::string(name) == "BASS_ChannelFlags"
            || std::string(name) == "BASS_ChannelSetAttribute"
            || std::string(name) == "BASS_StreamCreateFileUser";
        if (versionSpecific && only22 != is22)
            return;
        std::lock_guard<std::mutex> guard(sLock);
        // The key is the forwarded function rather than its name, so two forms of one name can
        // carry different labels. What goes into the table is the recording wrapper.
        sLabels[reinterpret_cast<void*>(F)] = label ? label : name;
        mModule.Export(name, reinterpret_cast<void*>(&Recorder<F>::Call));
    }

    compat::bass::BassModule mModule;
    // These are static because the recording functions have no object to reach, so only one
    // RecordingLibrary should exist at a time.
    static inline DWORD sVersion = 0;
    static inline std::mutex sLock;
    static inline std::map<void*, std::string> sLabels;
    static inline std::multiset<std::string> sCalls;
    static inline std::vector<std::array<int, 3>> sAttributes;
};

TEST_F(BassDevice, Version24UsesTheSingleAttributeCalls)
{
    RecordingLibrary library(0x02040A00);
    StartBass();
    SoundPtr sound = GetSound("sfx/tone_wav", Sound::kEffects);
    sound->mVolume = 0.5f;
    ASSERT_TRUE(sound->Play(false));
    MusicPtr music = Music::Get("music/theme");
    ASSERT_TRUE(music);
    EXPECT_TRUE(RecordingLibrary::Called("BASS_SampleLoad"));
    EXPECT_TRUE(RecordingLibrary::Called("BASS_ChannelFlags"));
    EXPECT_TRUE(RecordingLibrary::Called("BASS_ChannelSetAttribute"));
    EXPECT_TRUE(RecordingLibrary::Called("BASS_StreamCreateFileUser"))
        << "music reads through the file system";
    EXPECT_FALSE(RecordingLibrary::Called("BASS_ChannelSetAttributes"));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(BassDevice, Version22SetsAttributesTogetherAndStreamsMusicFromMemory)
{
    RecordingLibrary library(0x20002);
    StartBass();
    SoundPtr sound = GetSound("sfx/tone_wav", Sound::kEffects);
    sound->mVolume = 0.5f;
    sound->mPan = -0.25f;
    SoundInstancePtr instance = sound->Play(true);
    ASSERT_TRUE(instance);
    instance->SetPitch(12);
    // Play sends the volume itself, while frequency and pan may follow from the update thread, so
    // all three calls are waited for.
    ASSERT_TRUE(WaitFor([] { return RecordingLibrary::Attributes().size() >= 3; }));
    using Call = std::array<int, 3>;
    std::vector<Call> calls = RecordingLibrary::Attributes();
    EXPECT_EQ(calls[0], (Call { -1, 50, -101 })) << "volume 0.5 as 50, frequency and pan left alone";
    // Pitch 12 doubles 44,100 Hz to 88,200. For frequency and volume -1 means unchanged; pan uses
    // -101 because -1 is a real position on its scale, where -0.25 becomes -25.
    EXPECT_EQ(calls[1], (Call { 88200, -1, -101 }));
    EXPECT_EQ(calls[2], (Call { -1, -1, -25 }));
    EXPECT_TRUE(RecordingLibrary::Called("BASS_SampleLoad 2.2"));
    EXPECT_TRUE(RecordingLibrary::Called("BASS_ChannelSetFlags"));

    MusicPtr music = Music::Get("music/theme");
    ASSERT_TRUE(music);
    EXPECT_TRUE(RecordingLibrary::Called("BASS_StreamCreateFile 2.2"));
    music->Play(0.0f, true);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(BassDevice, AnUnknownVersionIsReportedAndPlaysNothing)
{
    // Neither 2.2 nor 2.4. Export still fills the table with the 2.4 forms, so the refusal rests
    // on the version number and not on an absent function. The BASS device itself still starts, as
    // StartBass checks.
    RecordingLibrary library(0x02030000);
    StartBass();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("RTNEVER"), std::string::npos);
    EXPECT_FALSE(GetSound("sfx/tone_wav", Sound::kEffects)->Play(false));
    EXPECT_FALSE(Music::Get("music/theme"));
}

TEST_F(BassDevice, AMissingFunctionIsReportedAndOnlyWhatNeedsItFails)
{
    RecordingLibrary library(0x02040A00);
    // This has to happen before StartBass, which is when the device looks functions up and reports
    // the ones it cannot find.
    library.Remove("BASS_ChannelPause");
    StartBass();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(
        boxes.boxes()[0].text.find("BASS_ChannelPause function not found in bass.dll"), std::string::npos);
    SoundInstancePtr instance = GetSound("sfx/tone_wav", Sound::kEffects)->Play(true);
    ASSERT_TRUE(instance);
    // Without its function Pause has no effect, and the playback carries on.
    instance->Pause();
    EXPECT_TRUE(instance->IsPlaying());
}

} // namespace

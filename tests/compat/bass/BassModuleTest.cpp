/*
 * Exercises the library as a program that loads it at run time sees it: a module found by path,
 * whose functions are looked up by name and cast to their signatures. The reported version decides
 * which names the module has, and its functions work on the same mixer as the direct BASS calls.
 * Version, missing library, failing start and replacement table are global switches, so the tests
 * set them before Load and put them back afterwards.
 */
#include "BassFixture.h"
#include "support/SoundFixtures.h"

#include "compat/bass/BassModule.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace bass_test;
using compat::bass::BassModule;

namespace {

// Expected under every version tried below, even one that has neither the 2.2 nor the 2.4 set.
const char* const kCommon[] = { "BASS_Init", "BASS_Free", "BASS_Stop", "BASS_Start", "BASS_SetConfig",
    "BASS_ChannelStop", "BASS_ChannelPlay", "BASS_ChannelPause", "BASS_ChannelIsActive",
    "BASS_SampleGetChannel", "BASS_StreamFree", "BASS_SampleFree" };
// 2.2 sets frequency, volume and pan in one call, as integers; 2.4 sets one float attribute at a
// time.
const char* const kOnly22[] = { "BASS_ChannelSetFlags", "BASS_ChannelSetAttributes" };
const char* const kOnly24[] = { "BASS_ChannelFlags", "BASS_ChannelSetAttribute", "BASS_ChannelGetAttribute",
    "BASS_StreamCreateFileUser" };

// Modules go back through FreeBassModule, never plain delete: the one handed out may be a test's
// own table on the stack. unique_ptr skips the deleter for null, so a failed Load needs no special
// care.
struct ModuleDeleter {
    void operator()(const BassModule* module) const { compat::bass::FreeBassModule(module); }
};
using ModulePtr = std::unique_ptr<const BassModule, ModuleDeleter>;

ModulePtr Load(const std::string& path = "/opt/game/bass.dll")
{
    return ModulePtr(compat::bass::LoadBassModule(path));
}

// Null when the module has no such name. The cast checks nothing, so F must match the signature
// the function has under the reported version.
template <typename F> F* Get(const BassModule& module, const char* name)
{
    return reinterpret_cast<F*>(module.Resolve(name));
}

using GetVersionFn = DWORD();
using SampleLoad22Fn = HSAMPLE(BOOL, const void*, DWORD, DWORD, DWORD, DWORD);
using StreamCreateFile22Fn = HSTREAM(BOOL, const void*, DWORD, DWORD, DWORD);
using SetAttributesFn = BOOL(DWORD, int, int, int);
using SetFlagsFn = BOOL(DWORD, DWORD);

// With both flags false, the functions that create samples and streams must be missing as well.
struct VersionCase {
    DWORD version;
    bool has22;
    bool has24;
};

} // namespace

TEST(BassModule, ExportsFollowTheReportedVersion)
{
    // 2.4 puts one number in each byte (0x02040A00 is 2.4.10), 2.2 one in each 16-bit half. 2.3
    // stands for a version with neither set.
    const VersionCase cases[] = {
        { 0x02040A00, false, true },
        { 0x02040000, false, true },
        { 0x00020002, true, false },
        { 0x02030000, false, false },
    };
    for (const VersionCase& c : cases) {
        compat::bass::SetBassReportedVersion(c.version);
        ModulePtr module = Load();
        ASSERT_TRUE(module);
        auto getVersion = Get<GetVersionFn>(*module, "BASS_GetVersion");
        ASSERT_TRUE(getVersion);
        EXPECT_EQ(getVersion(), c.version);
        for (const char* name : kCommon)
            EXPECT_TRUE(module->Resolve(name)) << name;
        for (const char* name : kOnly22)
            EXPECT_EQ(module->Resolve(name) != nullptr, c.has22) << std::hex << c.version << " " << name;
        for (const char* name : kOnly24)
            EXPECT_EQ(module->Resolve(name) != nullptr, c.has24) << std::hex << c.version << " " << name;
        // Both versions have these two names but with different signatures, so they are there only
        // when the version settles which one applies.
        bool creates = c.has22 || c.has24;
        EXPECT_EQ(module->Resolve("BASS_SampleLoad") != nullptr, creates);
        EXPECT_EQ(module->Resolve("BASS_StreamCreateFile") != nullptr, creates);
        EXPECT_EQ(module->Resolve("BASS_NoSuchFunction"), nullptr);
    }
    compat::bass::ResetBassSwitches();
    EXPECT_EQ(BASS_GetVersion(), 0x02040A00u);
}

TEST_F(BassLibraryTest, Version22CallsDriveTheMixer)
{
    // Must come before the look-up: BASS_SampleLoad would otherwise be the 2.4 function, called
    // through a 2.2 signature. The fixture's TearDown puts the version back.
    compat::bass::SetBassReportedVersion(0x20002);
    ModulePtr module = Load();
    auto sampleLoad = Get<SampleLoad22Fn>(*module, "BASS_SampleLoad");
    auto streamCreate = Get<StreamCreateFile22Fn>(*module, "BASS_StreamCreateFile");
    auto setAttributes = Get<SetAttributesFn>(*module, "BASS_ChannelSetAttributes");
    auto setFlags = Get<SetFlagsFn>(*module, "BASS_ChannelSetFlags");
    ASSERT_TRUE(sampleLoad && streamCreate && setAttributes && setFlags);

    std::string wav = MakeWav(Sine(22050, 1, 441, 0.5f, 0.2), 22050, 1, 16);
    HSAMPLE sample = sampleLoad(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 10, 0);
    ASSERT_NE(sample, 0u);
    HCHANNEL channel = BASS_SampleGetChannel(sample, TRUE);
    // A sine's RMS is its amplitude over the square root of 2, here about 0.354.
    const float rms = 0.5f / std::sqrt(2.0f);

    // Volume 50 with frequency -1 and pan -101: only the volume changes.
    ASSERT_TRUE(setAttributes(channel, -1, 50, -101));
    float value = 0;
    BASS_ChannelGetAttribute(channel, BASS_ATTRIB_VOL, &value);
    EXPECT_FLOAT_EQ(value, 0.5f);
    BASS_ChannelGetAttribute(channel, BASS_ATTRIB_FREQ, &value);
    EXPECT_EQ(value, 22050.0f);
    BASS_ChannelGetAttribute(channel, BASS_ATTRIB_PAN, &value);
    EXPECT_EQ(value, 0.0f);

    // Frequency doubled, volume left at 50, pan fully left: -100 becomes -1.0. The left side
    // should measure about 0.354 * 0.5 = 0.177, the right one nothing.
    ASSERT_TRUE(setAttributes(channel, 44100, -1, -100));
    ASSERT_TRUE(setFlags(channel, BASS_SAMPLE_LOOP));
    ASSERT_TRUE(BASS_ChannelPlay(channel, TRUE));
    Frames out = Render(44100);
    EXPECT_NEAR(Rms(out, 0, 1000, 44100), rms * 0.5f, 0.01f);
    EXPECT_EQ(Rms(out, 1, 0, 44100), 0.0f);
    // At twice its rate the 0.2 s sample would have ended long ago without the loop flag.
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);

    // Any value out of range refuses the whole call.
    EXPECT_FALSE(setAttributes(channel, 22050, 101, 0));
    // 50 Hz is below the lowest rate allowed; only 0 and -1 have a meaning of their own down
    // there.
    EXPECT_FALSE(setAttributes(channel, 50, 100, 0));
    // -101 means "leave the pan", so -102 is the first value refused.
    EXPECT_FALSE(setAttributes(channel, -1, 100, -102));
    // The first refused call carried a valid frequency and pan. Finding 44100 and -1 still in
    // place shows that nothing is applied before all values are checked.
    BASS_ChannelGetAttribute(channel, BASS_ATTRIB_FREQ, &value);
    EXPECT_EQ(value, 44100.0f);
    BASS_ChannelGetAttribute(channel, BASS_ATTRIB_PAN, &value);
    EXPECT_EQ(value, -1.0f);
    // 0 puts the data's own rate back.
    ASSERT_TRUE(setAttributes(channel, 0, -1, -101));
    BASS_ChannelGetAttribute(channel, BASS_ATTRIB_FREQ, &value);
    EXPECT_EQ(value, 22050.0f);

    // Replaces the flags as a whole, without a mask, so 0 ends the looping.
    ASSERT_TRUE(setFlags(channel, 0));
    Render(44100);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);

    std::string ogg = MakeOgg(Sine(44100, 2, 441, 0.5f, 0.2), 44100, 2);
    HSTREAM stream = streamCreate(TRUE, ogg.data(), 0, static_cast<DWORD>(ogg.size()), 0);
    ASSERT_NE(stream, 0u);
    EXPECT_FALSE(setAttributes(0xdeadbeef, -1, 50, -101));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

namespace {

// A library whose functions only write down what they were called with.
std::vector<std::string> gCalls;

DWORD RecordedVersion()
{
    return 0x20002;
}
// Has to keep the exact signature of SetAttributesFn, through which it is called.
BOOL RecordSetAttributes(DWORD handle, int frequency, int volume, int pan)
{
    gCalls.push_back("SetAttributes " + std::to_string(handle) + " " + std::to_string(frequency) + " "
        + std::to_string(volume) + " " + std::to_string(pan));
    return TRUE;
}
BOOL RecordSetFlags(DWORD handle, DWORD flags)
{
    gCalls.push_back("SetFlags " + std::to_string(handle) + " " + std::to_string(flags));
    return TRUE;
}

} // namespace

TEST(BassModule, ARecordingTableTakesTheLibrarysPlace)
{
    BassModule recording;
    recording.Export("BASS_GetVersion", reinterpret_cast<void*>(RecordedVersion));
    recording.Export("BASS_ChannelSetAttributes", reinterpret_cast<void*>(RecordSetAttributes));
    recording.Export("BASS_ChannelSetFlags", reinterpret_cast<void*>(RecordSetFlags));
    // The library now points at a local object, so the switches must be reset before this test
    // returns.
    compat::bass::SetBassModuleOverride(&recording);
    gCalls.clear();
    {
        // The block ends the module's life, so its deleter has run on the test's table before the
        // checks below.
        ModulePtr module = Load();
        ASSERT_EQ(module.get(), &recording);
        EXPECT_EQ(Get<GetVersionFn>(*module, "BASS_GetVersion")(), 0x20002u);
        // A name the table lacks stays missing; the built-in library does not fill in.
        EXPECT_EQ(module->Resolve("BASS_ChannelSetAttribute"), nullptr);
        Get<SetAttributesFn>(*module, "BASS_ChannelSetAttributes")(7, -1, 50, -101);
        Get<SetFlagsFn>(*module, "BASS_ChannelSetFlags")(7, BASS_SAMPLE_LOOP);
    }
    EXPECT_EQ(gCalls, (std::vector<std::string> { "SetAttributes 7 -1 50 -101", "SetFlags 7 4" }));
    // Giving the module back leaves the test's table alone; the built-in library returns after.
    EXPECT_EQ(recording.Resolve("BASS_ChannelSetFlags"), reinterpret_cast<void*>(RecordSetFlags));
    compat::bass::ResetBassSwitches();
    ModulePtr builtIn = Load();
    ASSERT_TRUE(builtIn);
    EXPECT_NE(builtIn.get(), &recording);
}

TEST(BassModule, MissingLibraryAndFailingInit)
{
    compat::bass::ResetBassSwitches();
    // Windows separators and capitals are accepted in the path; another library's name is not.
    EXPECT_TRUE(Load("C:\\Games\\Korvane\\BASS.DLL"));
    EXPECT_FALSE(Load("/opt/game/fmod.dll"));

    compat::bass::SetBassLibraryMissing(true);
    EXPECT_FALSE(Load());
    compat::bass::SetBassLibraryMissing(false);

    // The module still loads in this state; only BASS_Init fails, even for device 0, which needs
    // no output.
    compat::bass::SetBassInitFails(true);
    ModulePtr module = Load();
    ASSERT_TRUE(module);
    using InitFn = BOOL(int, DWORD, DWORD, HWND, const void*);
    auto init = Get<InitFn>(*module, "BASS_Init");
    EXPECT_FALSE(init(1, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DRIVER);
    EXPECT_FALSE(init(0, 44100, 0, nullptr, nullptr));
    std::string wav = MakeWav(Sine(22050, 1, 440, 0.5f, 0.1), 22050, 1, 16);
    EXPECT_EQ(BASS_SampleLoad(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 10, 0), 0u);

    // The pointer looked up earlier now succeeds, so the switch is read at each call and not fixed
    // at loading.
    compat::bass::SetBassInitFails(false);
    EXPECT_TRUE(init(0, 44100, 0, nullptr, nullptr));
    EXPECT_TRUE(BASS_Free());
}

/*
 * Checks that calls which cannot succeed return 0 or FALSE and leave the matching error code.
 * Broken files go through both ways of loading, whole as a sample and as a stream, and must give
 * the same reason in each. The fixture tests run on a started library without a device; the
 * lifecycle test starts and frees it itself, because it needs the time before the start.
 */
#include "BassFixture.h"
#include "support/AskedLoadStop.h"
#include "support/SoundFixtures.h"

#include <cmath>
#include <limits>

using namespace bass_test;

namespace {

struct BadFile {
    const char* name;
    std::string data;
    int error;
};

// Derives each bad file from a valid one, so that a single thing is wrong with it. A damaged
// structure must give BASS_ERROR_FILEFORM, a sound structure with an unsupported encoding
// BASS_ERROR_FORMAT.
std::vector<BadFile> BadFiles()
{
    std::string wav = MakeWav(Sine(22050, 1, 440, 0.5f, 0.1), 22050, 1, 16);
    std::string ogg = MakeOgg(Sine(22050, 1, 440, 0.5f, 0.1), 22050, 1);
    std::string wav24 = wav;
    // The field is 16 bits, low byte first: 16 is stored as 16, 0, so changing the low byte is
    // enough.
    wav24[34] = 24; // bits per sample
    std::string wavFloat = wav;
    wavFloat[20] = 3; // IEEE float format
    // 12 bytes of RIFF header and 24 of format chunk make 36; the data chunk would start here.
    std::string wavNoData = wav.substr(0, 36);
    return {
        { "garbage", "this is no sound file, just words", BASS_ERROR_FILEFORM },
        { "truncated wav", wav.substr(0, wav.size() - 100), BASS_ERROR_FILEFORM },
        { "wav without data", wavNoData, BASS_ERROR_FILEFORM },
        { "24-bit wav", wav24, BASS_ERROR_FORMAT },
        { "float wav", wavFloat, BASS_ERROR_FORMAT },
        { "ogg cut inside its headers", ogg.substr(0, 60), BASS_ERROR_FILEFORM },
        { "ogg magic only", "OggS", BASS_ERROR_FILEFORM },
    };
}

} // namespace

TEST_F(BassLibraryTest, UndecodableFilesFailWithTheReason)
{
    for (const BadFile& bad : BadFiles()) {
        EXPECT_EQ(LoadSample(bad.data), 0u) << bad.name;
        // Read straight after the call it belongs to, before another one can set a new code.
        EXPECT_EQ(BASS_ErrorGetCode(), bad.error) << bad.name;
        EXPECT_EQ(BASS_StreamCreateFile(TRUE, bad.data.data(), 0, bad.data.size(), 0), 0u) << bad.name;
        EXPECT_EQ(BASS_ErrorGetCode(), bad.error) << bad.name;
    }
    // Nothing was left behind: the mix stays silent and the library frees cleanly.
    EXPECT_EQ(Rms(Render(1000), 0, 0, 1000), 0.0f);
}

// A sample is decoded whole as it loads: a quit asked ends the decode, and the sample loads once
// loads may run again.
TEST_F(BassLibraryTest, AQuitAskedStopsDecodingASample)
{
    const std::string ogg = MakeOgg(Sine(22050, 1, 440, 0.5f, 1.0), 22050, 1);
    {
        // The request lasts as long as this object, so the load after the block may run again.
        testing_support::AskedLoadStop stop;
        EXPECT_EQ(LoadSample(ogg), 0u);
    }
    EXPECT_NE(LoadSample(ogg), 0u);
}

TEST_F(BassLibraryTest, BadArgumentsAreRefused)
{
    std::string wav = MakeWav(Sine(22050, 1, 440, 0.5f, 0.1), 22050, 1, 16);
    EXPECT_EQ(LoadSample(wav, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(BASS_SampleLoad(TRUE, wav.data(), 0, 0, 10, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(BASS_StreamCreateFileUser(0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);

    HCHANNEL channel = BASS_SampleGetChannel(LoadSample(wav), TRUE);
    ASSERT_NE(channel, 0u);
    EXPECT_FALSE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, 1.5f));
    EXPECT_FALSE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, -0.1f));
    // NaN is not below 0, so a plain range comparison would let it through.
    EXPECT_FALSE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, std::nanf("")));
    // An endless gain would turn the silence between sounds into NaN in the mix.
    EXPECT_FALSE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, std::numeric_limits<float>::infinity()));
    // An unknown attribute has an error of its own, apart from a bad value for a known one.
    EXPECT_FALSE(BASS_ChannelSetAttribute(channel, 99, 1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
    EXPECT_FALSE(BASS_ChannelPlay(0xdeadbeef, TRUE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    // Failure is -1 here because 0 is a valid answer: a channel with no flags set.
    EXPECT_EQ(BASS_ChannelFlags(0xdeadbeef, 0, 0), static_cast<DWORD>(-1));
    // A sample channel is not a stream.
    EXPECT_FALSE(BASS_StreamFree(channel));
}

TEST(BassLifecycle, NothingWorksBeforeInitAndInitTwiceIsRefused)
{
    compat::bass::ResetBassSwitches();
    std::string wav = MakeWav(Sine(22050, 1, 440, 0.5f, 0.1), 22050, 1, 16);
    EXPECT_EQ(BASS_SampleLoad(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 10, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_FALSE(BASS_Free());

    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    // The refused second start must leave the first one working.
    HSAMPLE sample = BASS_SampleLoad(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 10, 0);
    EXPECT_NE(sample, 0u);
    EXPECT_TRUE(BASS_Free());
    // Freeing let go of everything it held.
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    // The library runs again at this point, so 0 means that the old handle is unknown, not that
    // the start is missing.
    EXPECT_EQ(BASS_SampleGetChannel(sample, TRUE), 0u);
    EXPECT_TRUE(BASS_Free());
}

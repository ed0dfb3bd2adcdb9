#include "BassFixture.h"
#include "support/SoundFixtures.h"

#include <cmath>

using namespace bass_test;

namespace {

constexpr float kAmplitude = 0.5f;
const float kSineRms = kAmplitude / std::sqrt(2.0f);

struct LevelCase {
    float volume;
    float pan;
    float left; // expected level of each side, relative to the sound's own
    float right;
};

const LevelCase kLevels[] = {
    { 1.0f, 0.0f, 1.0f, 1.0f },
    { 0.5f, 0.0f, 0.5f, 0.5f },
    { 1.0f, -1.0f, 1.0f, 0.0f },
    { 1.0f, 1.0f, 0.0f, 1.0f },
    { 0.8f, 0.5f, 0.4f, 0.8f },
    { 0.0f, 0.0f, 0.0f, 0.0f },
};

class SampleLevels : public BassLibraryTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string MakeFile() const
    {
        std::string kind = GetParam();
        if (kind == "ogg")
            return MakeOgg(Sine(44100, 2, 440, kAmplitude, 1.0), 44100, 2);
        if (kind == "wav8")
            return MakeWav(Sine(22050, 1, 440, kAmplitude, 1.0), 22050, 1, 8);
        return MakeWav(Sine(44100, 1, 440, kAmplitude, 1.0), 44100, 1, 16);
    }
};

} // namespace

TEST_P(SampleLevels, MixesAtTheSetVolumeAndPan)
{
    HSAMPLE sample = LoadSample(MakeFile());
    ASSERT_NE(sample, 0u) << BASS_ErrorGetCode();
    // Lossy coding and 8-bit steps move the level a little; the balance is what matters.
    float tolerance = std::string(GetParam()) == "ogg" ? 0.03f : 0.015f;
    for (const LevelCase& c : kLevels) {
        HCHANNEL channel = PlaySample(sample, c.volume, c.pan);
        Frames out = Render(22050);
        EXPECT_NEAR(Rms(out, 0, 2048, 22050), kSineRms * c.left, tolerance) << c.volume << " " << c.pan;
        EXPECT_NEAR(Rms(out, 1, 2048, 22050), kSineRms * c.right, tolerance) << c.volume << " " << c.pan;
        BASS_ChannelStop(channel);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SampleLevels, ::testing::Values("ogg", "wav16", "wav8"));

TEST_F(BassLibraryTest, WavPlaysItsExactSamplesAtItsOwnRate)
{
    Frames ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (static_cast<int>(i) - 500) / 1024.0f;
    // Editors put chunks of their own between the format and the data, padded to an even length.
    std::string wav = MakeWav(ramp, 44100, 1, 16);
    std::string info("LIST\x05\0\0\0INFOx\0", 14);
    wav.insert(36, info);
    std::uint32_t riffSize = static_cast<std::uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[4 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xff);
    HSAMPLE sample = LoadSample(wav);
    ASSERT_NE(sample, 0u) << BASS_ErrorGetCode();
    HCHANNEL channel = PlaySample(sample);
    Frames out = Render(1200);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ASSERT_NEAR(out[2 * i], ramp[i], 1e-4f) << i;
        ASSERT_NEAR(out[2 * i + 1], ramp[i], 1e-4f) << i;
    }
    EXPECT_EQ(out[2 * 1100], 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
}

TEST_F(BassLibraryTest, FrequencyIsAbsoluteAndTheFilesOwnRateStaysKnown)
{
    // One second of a 22,050 Hz file: at its own rate it lasts one second, at 44,100 Hz half of one.
    HSAMPLE sample = LoadSample(MakeWav(Sine(22050, 1, 441, kAmplitude, 1.0), 22050, 1, 16));
    ASSERT_NE(sample, 0u);
    HCHANNEL channel = PlaySample(sample);

    BASS_CHANNELINFO info {};
    ASSERT_TRUE(BASS_ChannelGetInfo(channel, &info));
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.chans, 1u);
    EXPECT_EQ(info.sample, sample);
    float frequency = 0;
    ASSERT_TRUE(BASS_ChannelGetAttribute(channel, BASS_ATTRIB_FREQ, &frequency));
    EXPECT_EQ(frequency, 22050.0f);

    Render(44100 - 100);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
    Render(200);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);

    ASSERT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, 44100));
    ASSERT_TRUE(BASS_ChannelPlay(channel, TRUE));
    Render(22050 - 100);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
    Render(200);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    ASSERT_TRUE(BASS_ChannelGetInfo(channel, &info));
    EXPECT_EQ(info.freq, 22050u);

    // 0 goes back to the file's rate; rates outside 100..100000 Hz are refused and change nothing.
    EXPECT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, 0));
    EXPECT_FALSE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, 99));
    EXPECT_FALSE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, 100001));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    ASSERT_TRUE(BASS_ChannelGetAttribute(channel, BASS_ATTRIB_FREQ, &frequency));
    EXPECT_EQ(frequency, 22050.0f);
}

TEST_F(BassLibraryTest, TheEleventhPlaybackGetsNoChannel)
{
    HSAMPLE sample = LoadSample(MakeWav(Sine(44100, 1, 440, kAmplitude, 0.5), 44100, 1, 16), 10);
    ASSERT_NE(sample, 0u);
    // Channels count from the moment they are handed out, played or not yet.
    HCHANNEL channels[10];
    for (HCHANNEL& channel : channels)
        ASSERT_NE(channel = BASS_SampleGetChannel(sample, TRUE), 0u);
    EXPECT_EQ(BASS_SampleGetChannel(sample, TRUE), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCHAN);

    for (HCHANNEL channel : channels)
        BASS_ChannelPlay(channel, TRUE);
    EXPECT_EQ(BASS_SampleGetChannel(sample, TRUE), 0u);

    // A paused playback keeps its place; a stopped one gives it up, and its handle goes with it.
    BASS_ChannelPause(channels[0]);
    EXPECT_EQ(BASS_SampleGetChannel(sample, TRUE), 0u);
    BASS_ChannelStop(channels[1]);
    HCHANNEL reused = BASS_SampleGetChannel(sample, TRUE);
    EXPECT_NE(reused, 0u);
    EXPECT_NE(reused, channels[1]);
    EXPECT_FALSE(BASS_ChannelPlay(channels[1], TRUE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);

    // Playbacks that played to their end free their places too; the paused one and the one not yet
    // played keep theirs.
    Render(44100);
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(BASS_SampleGetChannel(sample, TRUE), 0u) << i;
    EXPECT_EQ(BASS_SampleGetChannel(sample, TRUE), 0u);
}

TEST_F(BassLibraryTest, PauseStopAndLoop)
{
    HSAMPLE sample = LoadSample(MakeWav(Sine(44100, 1, 441, kAmplitude, 0.1), 44100, 1, 16));
    ASSERT_NE(sample, 0u);
    HCHANNEL channel = BASS_SampleGetChannel(sample, TRUE);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(BASS_ChannelPause(channel));

    EXPECT_EQ(BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP), BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(channel, TRUE));
    Frames out = Render(44100);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
    EXPECT_NEAR(Rms(out, 0, 40000, 44100), kSineRms, 0.01f);

    ASSERT_TRUE(BASS_ChannelPause(channel));
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(Rms(Render(1000), 0, 0, 1000), 0.0f);
    // Resuming goes on where the pause left off.
    ASSERT_TRUE(BASS_ChannelPlay(channel, FALSE));
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);

    // Looping off: the round in progress is the last.
    EXPECT_EQ(BASS_ChannelFlags(channel, 0, BASS_SAMPLE_LOOP), 0u);
    Render(4410);
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);

    ASSERT_TRUE(BASS_ChannelPlay(channel, TRUE));
    ASSERT_TRUE(BASS_ChannelStop(channel));
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(Rms(Render(1000), 0, 0, 1000), 0.0f);
}

TEST_F(BassLibraryTest, StoppedOutputRendersSilenceAndHoldsThePlayback)
{
    HSAMPLE sample = LoadSample(MakeWav(Sine(44100, 1, 441, kAmplitude, 0.1), 44100, 1, 16));
    HCHANNEL channel = PlaySample(sample);
    ASSERT_TRUE(BASS_Stop());
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(Rms(Render(8820), 0, 0, 8820), 0.0f);
    ASSERT_TRUE(BASS_Start());
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
    EXPECT_NEAR(Rms(Render(4410), 0, 0, 4410), kSineRms, 0.01f);
}

TEST_F(BassLibraryTest, FreeingASampleEndsItsChannels)
{
    HSAMPLE sample = LoadSample(MakeWav(Sine(44100, 1, 441, kAmplitude, 0.5), 44100, 1, 16));
    HCHANNEL channel = PlaySample(sample);
    ASSERT_TRUE(BASS_SampleFree(sample));
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_SampleGetChannel(sample, TRUE), 0u);
    EXPECT_EQ(Rms(Render(1000), 0, 0, 1000), 0.0f);
    EXPECT_FALSE(BASS_SampleFree(sample));
}

// Sounds that overlap add up past full scale: the mix is turned down as a whole, its waves keep
// their shape (the output stays in one proportion to the plain sum, where clipping would flatten
// the tops only), no sample reaches full scale, and a quiet mix, even one right after a loud one
// has faded, passes as it is.
TEST_F(BassLibraryTest, OverlappingLoudSoundsAreLimitedAndQuietOnesPassUnchanged)
{
    const struct {
        std::vector<double> tones; // one sound of a second at kAmplitude each, started together
        float volume;
        bool limited;
    } cases[] = {
        { { 441 }, 1.0f, false },
        { { 441, 551.25, 661.5 }, 0.6f, false },
        { { 441, 441 }, 1.0f, true },
        { { 441, 551.25, 661.5 }, 1.0f, true },
    };
    for (const auto& c : cases) {
        const std::string row = std::to_string(c.tones.size()) + " at " + std::to_string(c.volume);
        Frames sum(44100 * 2, 0.0f);
        for (const double hz : c.tones) {
            const Frames tone = Sine(44100, 1, hz, kAmplitude, 1.0);
            PlaySample(LoadSample(MakeWav(tone, 44100, 1, 16)), c.volume);
            for (std::size_t i = 0; i < tone.size(); ++i) {
                sum[2 * i] += tone[i] * c.volume;
                sum[2 * i + 1] += tone[i] * c.volume;
            }
        }
        const Frames out = Render(44100);
        float peak = 0.0f;
        float lowest = 2.0f;
        float highest = 0.0f;
        for (std::size_t i = 0; i < out.size(); ++i) {
            peak = std::max(peak, std::fabs(out[i]));
            if (!c.limited) {
                ASSERT_NEAR(out[i], sum[i], 2e-4f) << row << " at " << i;
            } else if (i >= 2 * 4410 && std::fabs(sum[i]) > 0.3f) {
                // Past the first tenth of a second the turning down has settled.
                lowest = std::min(lowest, out[i] / sum[i]);
                highest = std::max(highest, out[i] / sum[i]);
            }
        }
        EXPECT_LT(peak, 0.95f) << row;
        if (c.limited) {
            EXPECT_GT(lowest, 0.5f) << row << ": turned down too far";
            EXPECT_LT(highest - lowest, 0.04f) << row << ": the waves lose their shape";
        }
    }
    // The gain comes back once the loud sounds are over.
    Render(44100);
    const Frames quiet = Sine(44100, 1, 441, kAmplitude, 0.1);
    PlaySample(LoadSample(MakeWav(quiet, 44100, 1, 16)));
    const Frames out = Render(4410);
    for (std::size_t i = 0; i < quiet.size(); ++i)
        ASSERT_NEAR(out[2 * i], quiet[i], 2e-4f) << i;
    // A channel turned up as far as a volume goes gives samples beyond any number: still none
    // reaches the output.
    PlaySample(LoadSample(MakeWav(quiet, 44100, 1, 16)), 3e38f);
    for (const float sample : Render(4410))
        ASSERT_TRUE(std::isfinite(sample) && std::fabs(sample) < 0.95f) << sample;
}

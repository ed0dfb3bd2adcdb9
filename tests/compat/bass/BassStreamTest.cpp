/*
 * Plays short synthetic WAV and Ogg sounds through the BASS functions and checks the rendered mix.
 * The tests open a sound as a stream from memory, from caller functions or from disk, then pull
 * output with Render, whose frames interleave left and right. WAV output is compared frame by
 * frame with a ramp, Ogg output by loudness, since Vorbis is lossy. Streams are read while they
 * play, so the string or UserFile behind one must stay alive and unmoved until BASS_StreamFree.
 */
#include "BassFixture.h"
#include "support/SoundFixtures.h"

#include "support/TempDir.h"

#include <cmath>
#include <cstring>

using namespace bass_test;

namespace {

// A ramp that never repeats within one round, so every output frame tells where playback is.
Frames Ramp(std::size_t count)
{
    Frames out(count);
    // Neighbouring frames differ by at least 1/1024, about ten times the 1e-4 tolerance used
    // below, so a slip of one frame fails. With 3000 frames the values stay between about -0.49
    // and 0.52 and never clip.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = (static_cast<int>(i % 1000) - 500) / 1024.0f + static_cast<float>(i / 1000) / 64.0f;
    return out;
}

HSTREAM StreamFromMemory(const std::string& file, DWORD flags = 0)
{
    return BASS_StreamCreateFile(TRUE, file.data(), 0, file.size(), flags);
}

// Caller-side reading functions over a string, counting how often the library closes the file.
struct UserFile {
    std::string data;
    std::size_t position = 0;
    int closes = 0;

    static const BASS_FILEPROCS procs;
};

// The order is fixed by BASS_FILEPROCS: close, length, read, seek. The user pointer is the
// UserFile given to BASS_StreamCreateFileUser.
const BASS_FILEPROCS UserFile::procs = {
    [](void* user) { ++static_cast<UserFile*>(user)->closes; },
    [](void* user) -> QWORD { return static_cast<UserFile*>(user)->data.size(); },
    [](void* buffer, DWORD length, void* user) -> DWORD {
        auto* file = static_cast<UserFile*>(user);
        // A read near the end is cut to what is left, and at the end returns 0. The subtraction
        // cannot wrap because position never passes the size.
        std::size_t n = std::min<std::size_t>(length, file->data.size() - file->position);
        std::memcpy(buffer, file->data.data() + file->position, n);
        file->position += n;
        return static_cast<DWORD>(n);
    },
    [](QWORD offset, void* user) -> BOOL {
        auto* file = static_cast<UserFile*>(user);
        // An offset equal to the size is allowed and makes the next read return 0.
        if (offset > file->data.size())
            return FALSE;
        file->position = static_cast<std::size_t>(offset);
        return TRUE;
    },
};

} // namespace

TEST_F(BassLibraryTest, StreamLoopsSeamlesslyBySeekingToTheStart)
{
    Frames ramp = Ramp(3000);
    std::string wav = MakeWav(ramp, 44100, 1, 16);
    // Whether the feeder keeps far ahead or hardly at all, the mix never has a gap.
    for (DWORD bufferMs : { 10u, 2000u }) {
        ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_BUFFER, bufferMs));
        HSTREAM stream = StreamFromMemory(wav, BASS_SAMPLE_LOOP);
        ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
        ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));
        Frames out = Render(10000);
        // Index 2 * i is the left channel. 10000 frames are three rounds of 3000 and the first
        // 1000 of a fourth.
        for (std::size_t i = 0; i < 10000; ++i)
            ASSERT_NEAR(out[2 * i], ramp[i % ramp.size()], 1e-4f) << bufferMs << " " << i;
        EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);

        // Looping off: the round in progress plays out, the start decoded ahead of it does not.
        EXPECT_EQ(BASS_ChannelFlags(stream, 0, BASS_SAMPLE_LOOP), 0u);
        // The fourth round has 2000 frames left, ramp[1000] to ramp[2999]; the last 1000 rendered
        // frames must be exactly silent.
        out = Render(3000);
        for (std::size_t i = 0; i < 2000; ++i)
            ASSERT_NEAR(out[2 * i], ramp[1000 + i], 1e-4f) << bufferMs << " " << i;
        for (std::size_t i = 2000; i < 3000; ++i)
            ASSERT_EQ(out[2 * i], 0.0f) << bufferMs << " " << i;
        EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
        EXPECT_TRUE(BASS_StreamFree(stream));
    }
}

TEST_F(BassLibraryTest, OggStreamLoopsAndRestarts)
{
    std::string ogg = MakeOgg(Sine(44100, 2, 441, 0.5f, 0.25), 44100, 2);
    HSTREAM stream = StreamFromMemory(ogg);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_EQ(BASS_ChannelFlags(stream, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP), BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));

    // A second of a quarter-second file: four rounds without a gap.
    Frames out = Render(44100);
    for (int round = 0; round < 4; ++round) {
        std::size_t first = static_cast<std::size_t>(round) * 11025;
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. A round is 0.25 *
        // 44100 = 11025 frames, and the window leaves out its edges, where the sine jumps in
        // phase.
        EXPECT_NEAR(Rms(out, 0, first + 500, first + 10500), 0.5f / std::sqrt(2.0f), 0.03f) << round;
    }
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);

    ASSERT_TRUE(BASS_ChannelFlags(stream, 0, BASS_SAMPLE_LOOP) != static_cast<DWORD>(-1));
    // One full round plus 100 frames gets past the end wherever in a round the loop was switched
    // off.
    Render(11025 + 100);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    // Playing an ended stream again starts it over.
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    EXPECT_NEAR(Rms(Render(8000), 1, 500, 8000), 0.5f / std::sqrt(2.0f), 0.03f);
    EXPECT_TRUE(BASS_StreamFree(stream));
    // The handle is no longer valid here, and BASS reports such a handle as stopped.
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

TEST_F(BassLibraryTest, StreamReadsThroughTheCallersFunctionsAndClosesOnce)
{
    UserFile file;
    file.data = MakeOgg(Sine(22050, 1, 441, 0.5f, 1.0), 22050, 1);
    HSTREAM stream = BASS_StreamCreateFileUser(0, 0, &UserFile::procs, &file);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    BASS_CHANNELINFO info {};
    ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.chans, 1u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));
    // Half a second of output from a one-second file, so the stream is still playing and must not
    // have closed its file yet.
    EXPECT_NEAR(Rms(Render(22050), 0, 1000, 22050), 0.5f / std::sqrt(2.0f), 0.03f);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(file.closes, 0);
    ASSERT_TRUE(BASS_StreamFree(stream));
    EXPECT_EQ(file.closes, 1);

    // A file the library refuses is closed as well.
    UserFile bad;
    bad.data = "not a sound file at all";
    EXPECT_EQ(BASS_StreamCreateFileUser(0, 0, &UserFile::procs, &bad), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(bad.closes, 1);
}

TEST_F(BassLibraryTest, StreamAndSampleFromADiskPath)
{
    testing_support::TempDir dir;
    std::string ogg = MakeOgg(Sine(44100, 2, 441, 0.5f, 0.3), 44100, 2);
    auto path = dir.write("music/ümlaut theme.ogg", ogg);
    std::u16string wide = path.u16string();

    // BASS_UNICODE makes the library take the path as UTF-16; without it the pointer would be read
    // as a narrow string.
    HSTREAM stream = BASS_StreamCreateFile(FALSE, wide.c_str(), 0, 0, BASS_UNICODE);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));
    EXPECT_NEAR(Rms(Render(11025), 0, 500, 11025), 0.5f / std::sqrt(2.0f), 0.03f);
    EXPECT_TRUE(BASS_StreamFree(stream));

    std::string narrow = path.string();
    HSAMPLE sample = BASS_SampleLoad(FALSE, narrow.c_str(), 0, 0, 10, 0);
    EXPECT_NE(sample, 0u) << BASS_ErrorGetCode();

    std::string missing = (dir / "none.ogg").string();
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, missing.c_str(), 0, 0, 0), 0u);
    // A missing file gives a different error from one that opens but has no known format, which is
    // BASS_ERROR_FILEFORM above.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
}

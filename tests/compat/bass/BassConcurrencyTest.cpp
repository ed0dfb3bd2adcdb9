#include "BassFixture.h"
#include "support/SoundFixtures.h"

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace bass_test;

// The game thread starts and stops playbacks, the sound-update thread changes them (often through
// handles that have gone stale meanwhile), the loading thread loads and frees samples, and the
// device's thread mixes, all at once.
TEST_F(BassLibraryTest, GameUpdateLoadingAndMixingThreadsShareTheLibrary)
{
    const std::string wav = MakeWav(Sine(22050, 1, 440, 0.5f, 0.05), 22050, 1, 16);
    const std::string ogg = MakeOgg(Sine(44100, 2, 440, 0.5f, 0.2), 44100, 2);
    HSAMPLE shared = LoadSample(wav);
    ASSERT_NE(shared, 0u);
    std::array<std::atomic<DWORD>, 16> handles {};
    std::atomic<bool> stop { false };
    std::vector<HCHANNEL> handedOut; // by the game thread, read after it ended

    std::thread game([&] {
        for (unsigned i = 0; !stop; ++i) {
            HCHANNEL channel = BASS_SampleGetChannel(shared, TRUE);
            BASS_ChannelPlay(channel, TRUE);
            handles[i % handles.size()] = channel;
            handedOut.push_back(channel);
            if (i % 7 == 0) {
                HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), BASS_SAMPLE_LOOP);
                BASS_ChannelPlay(stream, TRUE);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                BASS_ChannelFlags(stream, 0, BASS_SAMPLE_LOOP);
                BASS_StreamFree(stream);
            }
            if (i % 3 == 0)
                BASS_ChannelStop(handles[(i + 5) % handles.size()]);
        }
    });
    std::thread update([&] {
        for (unsigned i = 0; !stop; ++i) {
            DWORD channel = handles[i % handles.size()];
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, (i % 10) / 10.0f);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, (i % 3) - 1.0f);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, 11025.0f + 1000 * (i % 20));
            BASS_ChannelIsActive(channel);
            if (i % 5 == 0)
                BASS_ChannelPause(channel);
            if (i % 5 == 2)
                BASS_ChannelPlay(channel, FALSE);
        }
    });
    std::thread loader([&] {
        while (!stop) {
            HSAMPLE sample = LoadSample(ogg);
            BASS_ChannelPlay(BASS_SampleGetChannel(sample, TRUE), TRUE);
            BASS_SampleFree(sample);
        }
    });
    std::thread mixer([&] {
        while (!stop)
            Render(512);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    for (std::thread* t : { &game, &update, &loader, &mixer })
        t->join();

    // Every place of the shared sample is accounted for: once its playbacks stop, exactly ten come back.
    for (HCHANNEL handle : handedOut)
        BASS_ChannelStop(handle);
    Render(44100);
    for (int i = 0; i < 10; ++i) {
        HCHANNEL channel = BASS_SampleGetChannel(shared, TRUE);
        EXPECT_NE(channel, 0u) << i;
        BASS_ChannelPlay(channel, TRUE);
    }
    EXPECT_EQ(BASS_SampleGetChannel(shared, TRUE), 0u);
}

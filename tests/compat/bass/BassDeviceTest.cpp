/*
 * Plays sounds through an output device on SDL's dummy driver, where the device's own thread pulls
 * the mix. The tests therefore wait in real time and look at channel states, not at rendered
 * samples. No fixture helps them: each resets the switches and starts the library itself, then
 * frees it or, in the death test, exits with it running.
 */
#include "support/SoundFixtures.h"

#include "compat/bass/Bass.h"
#include "compat/bass/BassModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace bass_test;

namespace {

// Polls until the channel stops, as long as a real device would take to play it and then some.
bool StopsWithin(DWORD channel, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // A handle the library no longer knows reads as stopped too, so true only means something
        // for a channel that was started.
        if (BASS_ChannelIsActive(channel) == BASS_ACTIVE_STOPPED)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(BassDevice, OpensPlaysAndClosesOnTheDummyDriver)
{
    // The final 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    compat::bass::ResetBassSwitches();
    // 1 is the first real device, -1 the default one. The second round also relies on BASS_Free,
    // since BASS_Init is refused while the library runs.
    for (int device : { 1, -1 }) {
        ASSERT_TRUE(BASS_Init(device, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
        ASSERT_TRUE(BASS_SetConfig(BASS_CONFIG_BUFFER, 2000));
        std::string wav = MakeWav(Sine(44100, 1, 440, 0.5f, 0.2), 44100, 1, 16);
        HSAMPLE sample = BASS_SampleLoad(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 10, 0);
        // Destroyed at the end of the round, after BASS_Free, so the stream never outlives the
        // memory it reads.
        std::string ogg = MakeOgg(Sine(44100, 2, 440, 0.5f, 0.3), 44100, 2);
        HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), 0);
        ASSERT_NE(sample, 0u);
        ASSERT_NE(stream, 0u);
        HCHANNEL channel = BASS_SampleGetChannel(sample, TRUE);
        ASSERT_TRUE(BASS_ChannelPlay(channel, TRUE));
        ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING);
        // The device's own thread pulls the mix: both play to their end without any help.
        EXPECT_TRUE(StopsWithin(channel, std::chrono::seconds(5)));
        EXPECT_TRUE(StopsWithin(stream, std::chrono::seconds(5)));
        EXPECT_TRUE(BASS_Free());
    }
}

TEST(BassDevice, FreeingWhilePlayingClosesCleanly)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    compat::bass::ResetBassSwitches();
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    std::string ogg = MakeOgg(Sine(44100, 2, 440, 0.5f, 0.5), 44100, 2);
    // Looped, so the half second of sound cannot run out: only BASS_Free ends it.
    HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg.data(), 0, ogg.size(), BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(BASS_Free());
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

TEST(BassDeviceDeathTest, EndingTheProgramWithoutFreeStopsTheThreads)
{
    // Runs the test program anew for the child instead of only forking, so threads of this process
    // cannot upset it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the static destructors while the device's thread may still be mixing; a crash
    // there would end with another code than 0.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            compat::bass::ResetBassSwitches();
            BASS_Init(1, 44100, 0, nullptr, nullptr);
            // Never freed: the stream reads it until the very end of the program.
            static const std::string* ogg
                = new std::string(MakeOgg(Sine(44100, 2, 440, 0.5f, 0.5), 44100, 2));
            HSTREAM stream = BASS_StreamCreateFile(TRUE, ogg->data(), 0, ogg->size(), BASS_SAMPLE_LOOP);
            BASS_ChannelPlay(stream, TRUE);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

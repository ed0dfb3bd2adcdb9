#pragma once

#include "compat/bass/Bass.h"
#include "compat/bass/BassModule.h"

#include <gtest/gtest.h>

#include <string>

namespace bass_test {

// The library started without an output device, so that tests drive the mixer themselves.
class BassLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        compat::bass::ResetBassSwitches();
        ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    }
    void TearDown() override
    {
        BASS_Free();
        compat::bass::ResetBassSwitches();
    }

    static HSAMPLE LoadSample(const std::string& file, DWORD maxPlaybacks = 10)
    {
        return BASS_SampleLoad(TRUE, file.data(), 0, static_cast<DWORD>(file.size()), maxPlaybacks, 0);
    }

    // A channel of the sample, started at the given volume and pan.
    static HCHANNEL PlaySample(HSAMPLE sample, float volume = 1, float pan = 0)
    {
        HCHANNEL channel = BASS_SampleGetChannel(sample, TRUE);
        EXPECT_NE(channel, 0u);
        EXPECT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, volume));
        EXPECT_TRUE(BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, pan));
        EXPECT_TRUE(BASS_ChannelPlay(channel, TRUE));
        return channel;
    }
};

} // namespace bass_test

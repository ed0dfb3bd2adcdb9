#pragma once

#include "support/MessageBoxRecorder.h"
#include "vorn/core/FixedPool.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/SoundInstance.h"
#include "vorn/sound/SoundRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace audio_test {

// Polls until the condition holds, for at most two seconds of real time (the update thread makes
// a pass every 50 ms).
inline bool WaitFor(const std::function<bool()>& condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline int FreeInstances()
{
    return vorn::sound::SoundInstance::Pool().FreeCount();
}

// Every test leaves the audio layer as it found it: no device, every instance recycled, no sound.
class DeviceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        vorn::sound::StopDevice();
        // Instances let go of after the device stopped wait for a pass.
        vorn::sound::UpdateInstances();
        EXPECT_EQ(FreeInstances(), static_cast<int>(vorn::sound::SoundInstance::kPoolSize));
        vorn::sound::ClearSounds();
    }

    testing_support::MessageBoxRecorder boxes;
};

} // namespace audio_test

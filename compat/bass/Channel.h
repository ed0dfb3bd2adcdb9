#pragma once

#include "compat/bass/Bass.h"
#include "compat/bass/PcmData.h"
#include "compat/bass/StreamFeed.h"

#include <cstdint>
#include <memory>

namespace compat::bass {

// One playback: a channel of a sample (playing the sample's decoded data) or a stream (playing its
// feed). Guarded by the library lock.
struct Channel {
    enum class State { Stopped, Playing, Paused };

    HSAMPLE sample = 0; // 0 for a stream
    std::shared_ptr<const PcmData> pcm;
    std::shared_ptr<StreamFeed> feed;

    int rate = 0; // the data's own rate
    int channels = 0;
    float frequency = 0; // playback rate in Hz
    float volume = 1;
    float pan = 0;
    bool loop = false;

    State state = State::Stopped;
    // Holds one of its sample's playback places: from creation until it is stopped or ends.
    bool claimed = true;
    // Played to its end; playing again starts over.
    bool ended = false;
    // Read position in frames, 32.32 fixed point: into the sample, or into the feed's buffer.
    std::uint64_t position = 0;

    // Source frames needed to mix `frames` output frames from the current position.
    std::uint64_t FramesAhead(int frames) const;
    // Adds `frames` output frames of this playback to `out` (stereo, 44,100 Hz) and advances it;
    // a playback that reaches its end stops.
    void MixInto(float* out, int frames);
    void Rewind();
};

} // namespace compat::bass

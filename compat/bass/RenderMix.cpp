/*
 * Renders one output block: clears it, adds each playing channel, then limits the sum.
 */
#include "compat/bass/StreamFeeder.h"

#include <algorithm>

namespace compat::bass {

void RenderMix(float* out, int frames)
{
    if (frames <= 0)
        return;
    std::fill(out, out + frames * kOutputChannels, 0.0f);
    BassState& state = BassState::Get();
    TopUpStreams(state, frames);
    std::lock_guard<std::mutex> guard(state.lock);
    // The block is already zeroed, so returning here leaves silence.
    if (!state.initialised || state.outputStopped)
        return;
    for (auto& [handle, channel] : state.channels)
        if (channel.state == Channel::State::Playing)
            channel.MixInto(out, frames);
    state.limiter.Process(out, frames, kOutputChannels);
}

} // namespace compat::bass

/*
 * Finds, under the library lock, the feeds whose decoded frames end too close to their read
 * position, then decodes one chunk for each with the lock released. One loop repeats this in the
 * background against a target in milliseconds and sleeps when no feed is short. The other runs on
 * demand for a block of output and returns once the playing streams are covered.
 */
#include "compat/bass/StreamFeeder.h"

#include <algorithm>
#include <chrono>

namespace compat::bass {
namespace {

constexpr int kChunkFrames = 4096;
// Enough rounds to fill any block a device asks for; a feed that stops growing ends the loop sooner.
constexpr int kMaxTopUpRounds = 64;

std::uint64_t ReadFrame(const Channel& channel)
{
    // The upper 32 bits of the position count whole frames from buffer[0]: with bufferStart 20000
    // and a position of 5 << 32 this is frame 20005.
    return channel.feed->bufferStart + (channel.position >> 32);
}

} // namespace

void RunFeeder(BassState& state)
{
    std::unique_lock<std::mutex> guard(state.lock);
    std::vector<std::shared_ptr<StreamFeed>> hungry;
    while (!state.feederStop) {
        for (auto& [handle, channel] : state.channels) {
            if (!channel.feed || !channel.feed->CanProduce())
                continue;
            // In frames of the stream's own rate: 500 ms at 44100 Hz is 22050.
            std::uint64_t ahead = std::uint64_t(state.bufferMs) * std::uint64_t(channel.feed->rate) / 1000;
            if (channel.feed->BufferEnd() < ReadFrame(channel) + ahead)
                hungry.push_back(channel.feed);
        }
        if (hungry.empty()) {
            state.feederWake.wait_for(guard, std::chrono::milliseconds(100));
            continue;
        }
        guard.unlock();
        // DecodeChunk locks state.lock itself, so it must be free here. The shared pointers keep a
        // feed alive if its channel goes away meanwhile.
        for (auto& feed : hungry)
            feed->DecodeChunk(state.lock, kChunkFrames);
        hungry.clear();
        guard.lock();
    }
}

void TopUpStreams(BassState& state, int frames)
{
    std::vector<std::shared_ptr<StreamFeed>> hungry;
    for (int round = 0; round < kMaxTopUpRounds; ++round) {
        {
            std::lock_guard<std::mutex> guard(state.lock);
            if (!state.initialised)
                return;
            for (auto& [handle, channel] : state.channels) {
                if (!channel.feed || channel.state != Channel::State::Playing || !channel.feed->CanProduce())
                    continue;
                if (channel.feed->BufferEnd() < ReadFrame(channel) + channel.FramesAhead(frames))
                    hungry.push_back(channel.feed);
            }
        }
        if (hungry.empty())
            return;
        for (auto& feed : hungry)
            feed->DecodeChunk(state.lock, kChunkFrames);
        hungry.clear();
    }
}

} // namespace compat::bass

#include "compat/bass/Channel.h"

namespace compat::bass {
namespace {

constexpr std::uint64_t kOne = std::uint64_t(1) << 32;
constexpr std::uint64_t kFraction = kOne - 1;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Adds up to `frames` output frames read from src[0..count) at `position`, moving by `step` per
// output frame. Past the last frame, interpolation reads `tail` (the loop start), or holds the
// last frame when there is none. Returns the frames written; fewer when the data runs out.
template <int Channels>
int MixRun(float* out, int frames, const float* src, std::uint64_t count, const float* tail,
    std::uint64_t& position, std::uint64_t step, float left, float right)
{
    std::uint64_t pos = position;
    int i = 0;
    if (step == kOne && (pos & kFraction) == 0) {
        std::uint64_t index = pos >> 32;
        for (; i < frames && index < count; ++i, ++index) {
            const float* s = src + index * Channels;
            out[2 * i] += s[0] * left;
            out[2 * i + 1] += s[Channels - 1] * right;
        }
        position = index << 32;
        return i;
    }
    for (; i < frames; ++i, pos += step) {
        std::uint64_t index = pos >> 32;
        if (index >= count)
            break;
        const float* a = src + index * Channels;
        const float* b = index + 1 < count ? a + Channels : (tail ? tail : a);
        float t = static_cast<float>(pos & kFraction) * kFractionScale;
        out[2 * i] += (a[0] + (b[0] - a[0]) * t) * left;
        out[2 * i + 1] += (a[Channels - 1] + (b[Channels - 1] - a[Channels - 1]) * t) * right;
    }
    position = pos;
    return i;
}

int Mix(int channels, float* out, int frames, const float* src, std::uint64_t count, const float* tail,
    std::uint64_t& position, std::uint64_t step, float left, float right)
{
    if (channels == 1)
        return MixRun<1>(out, frames, src, count, tail, position, step, left, right);
    return MixRun<2>(out, frames, src, count, tail, position, step, left, right);
}

} // namespace

std::uint64_t Channel::FramesAhead(int frames) const
{
    double step = frequency / kOutputRate;
    return static_cast<std::uint64_t>(step * frames) + 2;
}

void Channel::MixInto(float* out, int frames)
{
    // Balance rather than a pan law: the side panned towards keeps its full level.
    float left = volume * (pan > 0 ? 1 - pan : 1);
    float right = volume * (pan < 0 ? 1 + pan : 1);
    std::uint64_t step = static_cast<std::uint64_t>(frequency / kOutputRate * static_cast<double>(kOne));
    if (feed) {
        std::uint64_t count = feed->BufferEnd() - feed->bufferStart;
        Mix(channels, out, frames, feed->buffer.data(), count, nullptr, position, step, left, right);
        // A feed that fell behind leaves the rest of the block silent, and the stream plays on.
        if ((position >> 32) >= count && !feed->CanProduce()) {
            state = State::Stopped;
            ended = true;
        }
        std::uint64_t dropped = feed->DropPlayed(feed->bufferStart + (position >> 32));
        position -= dropped << 32;
        return;
    }

    std::uint64_t count = pcm->Frames();
    const float* data = pcm->samples.data();
    int done = 0;
    for (;;) {
        done += Mix(channels, out + 2 * done, frames - done, data, count, loop ? data : nullptr, position,
            step, left, right);
        if ((position >> 32) < count)
            break;
        if (!loop) {
            state = State::Stopped;
            ended = true;
            claimed = false;
            break;
        }
        position -= count << 32;
        if (done == frames)
            break;
    }
}

void Channel::Rewind()
{
    position = 0;
    ended = false;
    if (feed)
        feed->Restart();
}

} // namespace compat::bass

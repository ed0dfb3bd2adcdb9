/*
 * Carries out the library's calls on one shared BassState, whose maps tie handles to samples and
 * channels. Loading opens a byte source, decodes it outside the state lock, then registers the
 * result under a new handle. Channel calls look the handle up and change the channel under that
 * same lock, and they wake the feeder thread when a stream may need data. Starting, stopping and
 * freeing the library also take the lifecycle lock, always before the state lock. Each outcome is
 * recorded for BASS_ErrorGetCode.
 */
#include "compat/bass/AudioOutput.h"
#include "compat/bass/BassState.h"
#include "compat/bass/ByteSource.h"
#include "compat/bass/SoundFile.h"
#include "compat/bass/StreamFeeder.h"

#include <algorithm>
#include <limits>

using compat::bass::BassState;
using compat::bass::ByteSource;
using compat::bass::Channel;
using compat::bass::SetError;

namespace {

constexpr DWORD kMinBufferMs = 10;
constexpr DWORD kMaxBufferMs = 5000;
constexpr float kMinFrequency = 100;
constexpr float kMaxFrequency = 100000;

// The default result 0 serves as FALSE and as the null handle; callers whose failure value differs
// can pass their own.
template <typename T = BOOL> T Fail(int code, T result = 0)
{
    SetError(code);
    return result;
}

// Clears the last error as well, so a successful call does not leave an older failure to be read.
template <typename T> T Succeed(T result)
{
    SetError(BASS_OK);
    return result;
}

// The lock is released before returning, so the answer can be out of date at once unless the
// caller holds the lifecycle lock. Functions that add samples or streams therefore test the flag
// again when they register.
bool Initialised(BassState& state)
{
    std::lock_guard<std::mutex> guard(state.lock);
    return state.initialised;
}

// The data that a sample or stream is made from: memory the caller keeps alive, or a file on disk.
std::unique_ptr<ByteSource> OpenSource(
    BOOL inMemory, const void* file, QWORD offset, QWORD length, DWORD flags, int& error)
{
    // A memory block needs an explicit length, as nothing else tells where it ends. For a file, a
    // length of 0 is passed on to the file source.
    if (!file || (inMemory && length == 0)) {
        error = BASS_ERROR_ILLPARAM;
        return nullptr;
    }
    if (inMemory)
        return compat::bass::MakeMemorySource(static_cast<const unsigned char*>(file) + offset, length);
    return compat::bass::MakeFileSource(file, (flags & BASS_UNICODE) != 0, offset, length, error);
}

// Takes ownership of the source. `error` holds the reason when the source is null, and is then
// reused for the decoder's own failure.
HSTREAM CreateStream(std::unique_ptr<ByteSource> source, DWORD flags, int error)
{
    BassState& state = BassState::Get();
    if (!source)
        return Fail(error);
    auto decoder = compat::bass::OpenStreamDecoder(std::move(source), error);
    if (!decoder)
        return Fail(error);
    auto feed = std::make_shared<compat::bass::StreamFeed>(std::move(decoder));
    feed->loop = (flags & BASS_SAMPLE_LOOP) != 0;

    std::lock_guard<std::mutex> guard(state.lock);
    // BASS_Free may have run while the decoder was being opened, and a channel added after it
    // would belong to a library that is shut down.
    if (!state.initialised)
        return Fail(BASS_ERROR_INIT);
    Channel channel;
    channel.feed = feed;
    channel.rate = feed->rate;
    channel.channels = feed->channels;
    // Playback starts at the data's own rate, which means unchanged pitch.
    channel.frequency = static_cast<float>(feed->rate);
    channel.loop = feed->loop;
    DWORD handle = state.NewHandle();
    state.channels.emplace(handle, std::move(channel));
    // Wakes the feeder as soon as the stream exists, so it can start buffering before
    // BASS_ChannelPlay.
    state.feederWake.notify_all();
    return Succeed(handle);
}

// The output's callback holds SDL's device lock while it takes the state lock, so SDL is called
// after the state lock is released; the lifecycle lock keeps the device open meanwhile.
BOOL PauseOutput(bool stop)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> life(state.lifecycle);
    SDL_AudioDeviceID output;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (!state.initialised)
            return Fail(BASS_ERROR_INIT);
        // The flag is kept apart from the SDL pause because device 0 has no SDL output, yet must
        // still fall silent and report its playing channels as paused.
        state.outputStopped = stop;
        output = state.device;
    }
    if (output)
        SDL_PauseAudioDevice(output, stop ? 1 : 0);
    return Succeed(TRUE);
}

} // namespace

DWORD BASS_GetVersion()
{
    return BassState::Get().version.load();
}

BOOL BASS_Init(int device, DWORD, DWORD, HWND, const void*)
{
    // Held to the end, so that no other init, free, start or stop can run between the checks and
    // the start of the thread.
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> life(state.lifecycle);
    if (state.initFails.load())
        return Fail(BASS_ERROR_DRIVER);
    if (device < -1 || device > 1)
        return Fail(BASS_ERROR_DEVICE);
    if (Initialised(state))
        return Fail(BASS_ERROR_ALREADY);
    SDL_AudioDeviceID output = 0;
    if (device != 0) {
        output = compat::bass::OpenAudioOutput();
        if (!output)
            return Fail(BASS_ERROR_DRIVER);
    }
    {
        // The state is made ready before the feeder and the output run. In particular feederStop
        // is cleared first, so that the new thread does not meet an old stop request.
        std::lock_guard<std::mutex> guard(state.lock);
        state.initialised = true;
        state.outputStopped = false;
        state.limiter.Reset();
        state.device = output;
        state.feederStop = false;
    }
    state.feeder = std::thread(compat::bass::RunFeeder, std::ref(state));
    // The device was opened paused; it starts pulling blocks only now that everything it reads is
    // set.
    if (output)
        SDL_PauseAudioDevice(output, 0);
    return Succeed(TRUE);
}

BOOL BASS_Free()
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> life(state.lifecycle);
    // The threads are stopped before the channels go. A false answer is reported as the library
    // not being initialised.
    if (!state.StopThreads())
        return Fail(BASS_ERROR_INIT);

    // The channels are moved here under the lock, which empties the shared map at once, and their
    // files are closed after it is released. Sample channels have no feed and need no closing.
    std::map<DWORD, Channel> channels;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        channels.swap(state.channels);
        state.samples.clear();
    }
    // Closing a stream's file may call back into the caller, so it happens outside the lock.
    for (auto& [handle, channel] : channels)
        if (channel.feed)
            channel.feed->Close();
    return Succeed(TRUE);
}

BOOL BASS_Start()
{
    return PauseOutput(false);
}

BOOL BASS_Stop()
{
    return PauseOutput(true);
}

BOOL BASS_SetConfig(DWORD option, DWORD value)
{
    BassState& state = BassState::Get();
    if (option != BASS_CONFIG_BUFFER)
        return Fail(BASS_ERROR_ILLTYPE);
    std::lock_guard<std::mutex> guard(state.lock);
    // Out-of-range values are adjusted, not refused: 5 becomes 10, 9000 becomes 5000, and the call
    // still succeeds.
    state.bufferMs = std::clamp(value, kMinBufferMs, kMaxBufferMs);
    return Succeed(TRUE);
}

int BASS_ErrorGetCode()
{
    return compat::bass::LastError();
}

HSAMPLE BASS_SampleLoad(
    BOOL inMemory, const void* file, QWORD offset, DWORD length, DWORD maxPlaybacks, DWORD flags)
{
    BassState& state = BassState::Get();
    // An early test that spares a pointless decode; the one that counts comes later, under the
    // lock.
    if (!Initialised(state))
        return Fail(BASS_ERROR_INIT);
    if (maxPlaybacks < 1 || maxPlaybacks > 65535)
        return Fail(BASS_ERROR_ILLPARAM);
    int error = BASS_OK;
    auto source = OpenSource(inMemory, file, offset, length, flags, error);
    if (!source)
        return Fail(error);
    // Decoding takes a while and runs on the caller's (loading) thread, outside the lock.
    auto pcm = compat::bass::DecodeWholeFile(*source, error);
    if (!pcm)
        return Fail(error);
    // A file that decodes to no frames is refused here, so a registered sample has something to
    // play.
    if (pcm->Frames() == 0)
        return Fail(BASS_ERROR_FILEFORM);

    std::lock_guard<std::mutex> guard(state.lock);
    // Decoding ran without the lock, so the library may have been freed in the meantime.
    if (!state.initialised)
        return Fail(BASS_ERROR_INIT);
    HSAMPLE handle = state.NewHandle();
    compat::bass::Sample& sample = state.samples[handle];
    sample.pcm = std::move(pcm);
    sample.maxPlaybacks = maxPlaybacks;
    sample.loop = (flags & BASS_SAMPLE_LOOP) != 0;
    return Succeed(handle);
}

BOOL BASS_SampleFree(HSAMPLE handle)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    auto it = state.samples.find(handle);
    if (it == state.samples.end())
        return Fail(BASS_ERROR_HANDLE);
    // The sample's channels go with it, playing or not, and their handles stop being valid. Doing
    // both under one lock keeps the mixer from seeing only half of the change.
    for (HCHANNEL channel : it->second.channels)
        state.channels.erase(channel);
    state.samples.erase(it);
    return Succeed(TRUE);
}

// Without override flags a busy place is never taken from a playback, so `onlyNew` changes nothing:
// a channel comes from a free place, or from one whose playback stopped or ended.
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    auto it = state.samples.find(handle);
    if (it == state.samples.end())
        return Fail(BASS_ERROR_HANDLE);
    compat::bass::Sample& sample = it->second;
    // With maxPlaybacks 2 and both places claimed, the call fails with BASS_ERROR_NOCHAN. If one
    // of them was stopped, its channel is removed and its place goes to a new channel with a new
    // handle, so the old handle no longer works.
    if (sample.channels.size() >= sample.maxPlaybacks) {
        // at() relies on each handle in sample.channels also being in state.channels. Both are
        // therefore changed together, here and in BASS_SampleFree, and BASS_StreamFree refuses
        // sample channels.
        auto idle = std::find_if(sample.channels.begin(), sample.channels.end(),
            [&](HCHANNEL h) { return !state.channels.at(h).claimed; });
        if (idle == sample.channels.end())
            return Fail(BASS_ERROR_NOCHAN);
        state.channels.erase(*idle);
        sample.channels.erase(idle);
    }
    Channel channel;
    channel.sample = handle;
    channel.pcm = sample.pcm;
    channel.rate = sample.pcm->rate;
    channel.channels = sample.pcm->channels;
    channel.frequency = static_cast<float>(sample.pcm->rate);
    channel.loop = sample.loop;
    HCHANNEL result = state.NewHandle();
    state.channels.emplace(result, std::move(channel));
    sample.channels.push_back(result);
    return Succeed(result);
}

HSTREAM BASS_StreamCreateFile(BOOL inMemory, const void* file, QWORD offset, QWORD length, DWORD flags)
{
    if (!Initialised(BassState::Get()))
        return Fail(BASS_ERROR_INIT);
    int error = BASS_OK;
    // Opened in a statement of its own so that `error` is filled in before it is passed by value
    // below.
    auto source = OpenSource(inMemory, file, offset, length, flags, error);
    return CreateStream(std::move(source), flags, error);
}

HSTREAM BASS_StreamCreateFileUser(DWORD, DWORD flags, const BASS_FILEPROCS* procs, void* user)
{
    if (!Initialised(BassState::Get()))
        return Fail(BASS_ERROR_INIT);
    // `close` is not among the required functions; the other three are needed to read the file.
    if (!procs || !procs->read || !procs->length || !procs->seek)
        return Fail(BASS_ERROR_ILLPARAM);
    return CreateStream(compat::bass::MakeUserSource(*procs, user), flags, BASS_OK);
}

BOOL BASS_StreamFree(HSTREAM handle)
{
    BassState& state = BassState::Get();
    std::shared_ptr<compat::bass::StreamFeed> feed;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        auto it = state.channels.find(handle);
        // A channel without a feed plays a sample, and is not freed through this call.
        if (it == state.channels.end() || !it->second.feed)
            return Fail(BASS_ERROR_HANDLE);
        // Taking the feed out keeps it alive after the channel is erased, so that Close can run
        // without the lock; it may call the caller's own `close`.
        feed = std::move(it->second.feed);
        state.channels.erase(it);
    }
    feed->Close();
    return Succeed(TRUE);
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    Channel* channel = state.FindChannel(handle);
    if (!channel)
        return FALSE;
    // Without restart, a paused or stopped channel goes on from where it was. One that ran to its
    // end is rewound, as it would have nothing left to play.
    if (restart || channel->ended)
        channel->Rewind();
    channel->claimed = true;
    channel->state = Channel::State::Playing;
    // The feeder may have to refill the buffer, above all after a rewind.
    if (channel->feed)
        state.feederWake.notify_all();
    return Succeed(TRUE);
}

BOOL BASS_ChannelPause(DWORD handle)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    Channel* channel = state.FindChannel(handle);
    if (!channel)
        return FALSE;
    // Pausing twice gives BASS_ERROR_ALREADY, and pausing a stopped channel gives
    // BASS_ERROR_NOPLAY. A paused channel stays claimed, so its place is not given away.
    if (channel->state != Channel::State::Playing)
        return Fail(channel->state == Channel::State::Paused ? BASS_ERROR_ALREADY : BASS_ERROR_NOPLAY);
    channel->state = Channel::State::Paused;
    return Succeed(TRUE);
}

BOOL BASS_ChannelStop(DWORD handle)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    Channel* channel = state.FindChannel(handle);
    if (!channel)
        return FALSE;
    // The position is kept, so a later play without restart resumes here. Dropping the claim lets
    // BASS_SampleGetChannel reuse the place.
    channel->state = Channel::State::Stopped;
    channel->claimed = false;
    return Succeed(TRUE);
}

// A stream whose feed fell behind still has data to come, so it reports playing, never stalled.
DWORD BASS_ChannelIsActive(DWORD handle)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    Channel* channel = state.FindChannel(handle);
    if (!channel)
        return BASS_ACTIVE_STOPPED;
    // An existing channel that is stopped answers BASS_ACTIVE_STOPPED with the error cleared.
    SetError(BASS_OK);
    switch (channel->state) {
    case Channel::State::Playing:
        return state.outputStopped ? BASS_ACTIVE_PAUSED : BASS_ACTIVE_PLAYING;
    case Channel::State::Paused:
        return BASS_ACTIVE_PAUSED;
    case Channel::State::Stopped:
        break;
    }
    return BASS_ACTIVE_STOPPED;
}

DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    Channel* channel = state.FindChannel(handle);
    if (!channel)
        return static_cast<DWORD>(-1);
    // A mask without the looping bit changes nothing, which makes the call a plain query of the
    // flag.
    if (mask & BASS_SAMPLE_LOOP) {
        channel->loop = (flags & BASS_SAMPLE_LOOP) != 0;
        if (channel->feed) {
            // The upper 32 bits of position count whole steps within the buffer and the lower 32
            // hold the fraction. With bufferStart 1000 and a position of 3.5 steps, the feed is
            // told 1003. It needs this place because it may already have buffered data beyond it.
            channel->feed->SetLoop(channel->loop, channel->feed->bufferStart + (channel->position >> 32));
            state.feederWake.notify_all();
        }
    }
    return Succeed(channel->loop ? BASS_SAMPLE_LOOP : DWORD(0));
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attribute, float value)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    Channel* channel = state.FindChannel(handle);
    if (!channel)
        return FALSE;
    // The range tests are written as negated conditions so that NaN, which fails every comparison,
    // is refused too. A refused value leaves the channel as it was.
    switch (attribute) {
    case BASS_ATTRIB_FREQ:
        // 0 goes back to the data's own rate.
        if (value == 0)
            value = static_cast<float>(channel->rate);
        else if (!(value >= kMinFrequency && value <= kMaxFrequency))
            return Fail(BASS_ERROR_ILLPARAM);
        channel->frequency = value;
        break;
    case BASS_ATTRIB_VOL:
        // Volumes above 1 are accepted and amplify; only negative, infinite and NaN values are
        // refused.
        if (!(value >= 0 && value < std::numeric_limits<float>::infinity()))
            return Fail(BASS_ERROR_ILLPARAM);
        channel->volume = value;
        break;
    case BASS_ATTRIB_PAN:
        if (!(value >= -1 && value <= 1))
            return Fail(BASS_ERROR_ILLPARAM);
        channel->pan = value;
        break;
    default:
        return Fail(BASS_ERROR_ILLTYPE);
    }
    return Succeed(TRUE);
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attribute, float* value)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    Channel* channel = state.FindChannel(handle);
    if (!channel)
        return FALSE;
    if (!value)
        return Fail(BASS_ERROR_ILLPARAM);
    switch (attribute) {
    // After frequency was set to 0 this gives the data's own rate, not 0, because the setter
    // stores the replaced value.
    case BASS_ATTRIB_FREQ:
        *value = channel->frequency;
        break;
    case BASS_ATTRIB_VOL:
        *value = channel->volume;
        break;
    case BASS_ATTRIB_PAN:
        *value = channel->pan;
        break;
    default:
        return Fail(BASS_ERROR_ILLTYPE);
    }
    return Succeed(TRUE);
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info)
{
    BassState& state = BassState::Get();
    std::lock_guard<std::mutex> guard(state.lock);
    Channel* channel = state.FindChannel(handle);
    if (!channel)
        return FALSE;
    if (!info)
        return Fail(BASS_ERROR_ILLPARAM);
    // This is the rate of the data, not the current frequency: a 22050 Hz file pitched up to 44100
    // still reports 22050.
    info->freq = static_cast<DWORD>(channel->rate);
    info->chans = static_cast<DWORD>(channel->channels);
    info->flags = channel->loop ? BASS_SAMPLE_LOOP : 0;
    info->sample = channel->sample;
    return Succeed(TRUE);
}

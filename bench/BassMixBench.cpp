// CPU cost of the BASS stand-in's mixer per second of 44,100 Hz stereo output, pulled in 1024-frame
// blocks as the SDL device pulls them: 32 playing effect channels (Ogg and WAV, at their own rate and
// pitched) and 2 Ogg music streams decoded ahead. The time includes the feeder thread (process CPU
// time); the goal is under 20 ms per second of audio.
// BM_BassMixAgainstSdl plays the same sounds in turn through a peer built of SDL2 and libvorbisfile
// doing the same work: the effects decoded at load to float (Ogg through libvorbisfile, WAV through
// SDL_LoadWAV_RW and SDL_AudioCVT), each channel converted from its own rate to the output's by an
// SDL_AudioStream of its own (SDL's resampler), weighted by its volume and balance and added with
// SDL_MixAudioFormat; the music decoded while it plays (ov_read_float, looped) and added at its
// volume. It reports both and their ratio ("ratio", ours / the peer's); our time includes the
// feeder thread's topping up after each second.

#include "compat/bass/Bass.h"
#include "support/SoundFixtures.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBlock = 1024;
constexpr int kRate = compat::bass::kOutputRate;
constexpr float kEffectVolume = 0.05f;
constexpr float kMusicVolume = 0.5f;
// Longer than the feeder thread's wake period of 100 ms.
constexpr auto kFeederSettle = std::chrono::milliseconds(250);

struct EffectSpec {
    std::size_t file;
    float pitch;
    float pan;
};

// The sounds both sides play: eight Ogg and eight WAV effects, and the music.
class Sounds {
public:
    Sounds(int channels, int streams)
    {
        for (int i = 0; i < 8; ++i) {
            mEffects.push_back(bass_test::MakeOgg(bass_test::Sine(44100, 2, 220 + 40 * i, 0.3f, 1.0), 44100, 2));
            mEffects.push_back(
                bass_test::MakeWav(bass_test::Sine(22050, 1, 300 + 50 * i, 0.3f, 0.7), 22050, 1, 16));
        }
        for (int i = 0; i < channels; ++i)
            // Every other channel is pitched, so half of them take the resampling path.
            mChannels.push_back({ static_cast<std::size_t>(i) % mEffects.size(),
                i % 2 ? static_cast<float>(std::pow(1.0594631, i % 7 - 3)) : 1.0f,
                static_cast<float>(i % 5 - 2) / 2 });
        for (int i = 0; i < streams; ++i)
            mMusic.push_back(bass_test::MakeOgg(bass_test::Sine(44100, 2, 110 + 30 * i, 0.2f, 8.0), 44100, 2));
    }

    const std::vector<std::string>& Effects() const { return mEffects; }
    const std::vector<EffectSpec>& Channels() const { return mChannels; }
    const std::vector<std::string>& Music() const { return mMusic; }

private:
    std::vector<std::string> mEffects;
    std::vector<EffectSpec> mChannels;
    std::vector<std::string> mMusic; // streams read from this memory while they play
};

// ---- Ours ----------------------------------------------------------------------------------------

class BassScene {
public:
    explicit BassScene(const Sounds& sounds)
    {
        BASS_Init(0, kRate, 0, nullptr, nullptr);
        BASS_SetConfig(BASS_CONFIG_BUFFER, 2000);
        std::vector<HSAMPLE> samples;
        for (const std::string& file : sounds.Effects())
            samples.push_back(BASS_SampleLoad(TRUE, file.data(), 0, static_cast<DWORD>(file.size()), 10, 0));
        for (const EffectSpec& spec : sounds.Channels()) {
            HCHANNEL channel = BASS_SampleGetChannel(samples[spec.file], TRUE);
            BASS_CHANNELINFO info {};
            BASS_ChannelGetInfo(channel, &info);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, static_cast<float>(info.freq) * spec.pitch);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, kEffectVolume);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, spec.pan);
            BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
            BASS_ChannelPlay(channel, TRUE);
        }
        for (const std::string& file : sounds.Music()) {
            HSTREAM stream = BASS_StreamCreateFile(TRUE, file.data(), 0, file.size(), BASS_SAMPLE_LOOP);
            BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, kMusicVolume);
            BASS_ChannelPlay(stream, TRUE);
        }
    }
    ~BassScene() { BASS_Free(); }
    BassScene(const BassScene&) = delete;
    BassScene& operator=(const BassScene&) = delete;

    void RenderOneSecond()
    {
        for (int done = 0; done < kRate; done += kBlock)
            compat::bass::RenderMix(mBlock.data(), std::min(kBlock, kRate - done));
        benchmark::DoNotOptimize(mBlock.data());
    }

private:
    std::vector<float> mBlock = std::vector<float>(kBlock * compat::bass::kOutputChannels);
};

// ---- The peer: SDL2 and libvorbisfile ------------------------------------------------------------

// An Ogg file in memory opened through libvorbisfile; closed with the object.
class OggFile {
public:
    explicit OggFile(const std::string& bytes)
    {
        FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
        mOpen = file && ov_open(file, &mFile, nullptr, 0) == 0;
        if (file && !mOpen)
            std::fclose(file);
    }
    ~OggFile()
    {
        if (mOpen)
            ov_clear(&mFile);
    }
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;

    bool Open() const { return mOpen; }
    int Rate() const { return static_cast<int>(ov_info(const_cast<OggVorbis_File*>(&mFile), -1)->rate); }
    int ChannelCount() const { return ov_info(const_cast<OggVorbis_File*>(&mFile), -1)->channels; }

    // Up to frames interleaved frames; from the start again at the end when looped.
    int Read(float* out, int frames, bool loop)
    {
        const int channels = ChannelCount();
        int done = 0;
        while (done < frames) {
            float** pcm = nullptr;
            int section = 0;
            const long n = ov_read_float(&mFile, &pcm, frames - done, &section);
            if (n <= 0) {
                if (!loop || n < 0 || ov_pcm_seek(&mFile, 0) != 0)
                    break;
                continue;
            }
            for (long f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    out[(done + f) * channels + c] = pcm[c][f];
            done += static_cast<int>(n);
        }
        return done;
    }

private:
    OggVorbis_File mFile {};
    bool mOpen = false;
};

struct Decoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
};

Decoded DecodeOgg(const std::string& bytes)
{
    OggFile file(bytes);
    Decoded decoded;
    if (!file.Open())
        return decoded;
    decoded.rate = file.Rate();
    decoded.channels = file.ChannelCount();
    std::vector<float> chunk(4096 * static_cast<std::size_t>(decoded.channels));
    while (const int n = file.Read(chunk.data(), 4096, false))
        decoded.samples.insert(decoded.samples.end(), chunk.begin(), chunk.begin() + n * decoded.channels);
    return decoded;
}

Decoded DecodeWav(const std::string& bytes)
{
    Decoded decoded;
    SDL_AudioSpec spec {};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &spec, &data, &length))
        return decoded;
    SDL_AudioCVT cvt {};
    SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels, spec.freq);
    std::vector<Uint8> buffer(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::copy(data, data + length, buffer.begin());
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed)
        SDL_ConvertAudio(&cvt);
    const auto* floats = reinterpret_cast<const float*>(buffer.data());
    decoded.rate = spec.freq;
    decoded.channels = spec.channels;
    decoded.samples.assign(floats, floats + static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len) / sizeof(float));
    return decoded;
}

// Adds a block of stereo frames weighted left and right, as the channel's balance asks.
void MixWeighted(float* out, float* block, int frames, float left, float right)
{
    for (int i = 0; i < frames; ++i) {
        block[2 * i] *= left;
        block[2 * i + 1] *= right;
    }
    SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out), reinterpret_cast<const Uint8*>(block), AUDIO_F32SYS,
        static_cast<Uint32>(frames * 2 * sizeof(float)), SDL_MIX_MAXVOLUME);
}

// A looping effect: its decoded sample fed through an SDL_AudioStream from its pitched rate to the
// output's.
class PeerChannel {
public:
    PeerChannel(const Decoded& sample, const EffectSpec& spec)
        : mSample(sample)
        , mStream(SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(sample.channels),
              static_cast<int>(std::lround(sample.rate * spec.pitch)), AUDIO_F32SYS, 2, kRate))
        // Balance rather than a pan law, as our mixer does.
        , mLeft(kEffectVolume * (spec.pan > 0 ? 1 - spec.pan : 1))
        , mRight(kEffectVolume * (spec.pan < 0 ? 1 + spec.pan : 1))
    {
    }
    ~PeerChannel() { SDL_FreeAudioStream(mStream); }
    PeerChannel(const PeerChannel&) = delete;
    PeerChannel& operator=(const PeerChannel&) = delete;

    bool Ready() const { return mStream && !mSample.samples.empty(); }

    void MixInto(float* out, int frames, std::vector<float>& block)
    {
        const int bytes = frames * 2 * static_cast<int>(sizeof(float));
        const std::size_t length = mSample.samples.size();
        while (SDL_AudioStreamAvailable(mStream) < bytes) {
            const std::size_t count = std::min<std::size_t>(length - mNext, kBlock * static_cast<std::size_t>(mSample.channels));
            SDL_AudioStreamPut(mStream, mSample.samples.data() + mNext, static_cast<int>(count * sizeof(float)));
            mNext = (mNext + count) % length;
        }
        SDL_AudioStreamGet(mStream, block.data(), bytes);
        MixWeighted(out, block.data(), frames, mLeft, mRight);
    }

private:
    const Decoded& mSample;
    SDL_AudioStream* mStream;
    float mLeft;
    float mRight;
    std::size_t mNext = 0; // the next sample value to put
};

class PeerScene {
public:
    explicit PeerScene(const Sounds& sounds)
    {
        for (const std::string& file : sounds.Effects())
            mSamples.push_back(file.compare(0, 4, "RIFF") == 0 ? DecodeWav(file) : DecodeOgg(file));
        for (const EffectSpec& spec : sounds.Channels())
            mChannels.push_back(std::make_unique<PeerChannel>(mSamples[spec.file], spec));
        for (const std::string& file : sounds.Music())
            mMusic.push_back(std::make_unique<OggFile>(file));
    }

    bool Ready() const
    {
        return std::all_of(mChannels.begin(), mChannels.end(), [](const auto& c) { return c->Ready(); })
            && std::all_of(mMusic.begin(), mMusic.end(), [](const auto& m) { return m->Open(); });
    }

    void RenderOneSecond()
    {
        for (int done = 0; done < kRate; done += kBlock) {
            const int frames = std::min(kBlock, kRate - done);
            std::fill(mOut.begin(), mOut.end(), 0.0f);
            for (const auto& channel : mChannels)
                channel->MixInto(mOut.data(), frames, mScratch);
            for (const auto& music : mMusic) {
                const int read = music->Read(mScratch.data(), frames, true);
                MixWeighted(mOut.data(), mScratch.data(), read, kMusicVolume, kMusicVolume);
            }
        }
        benchmark::DoNotOptimize(mOut.data());
    }

private:
    std::vector<Decoded> mSamples;
    std::vector<std::unique_ptr<PeerChannel>> mChannels;
    std::vector<std::unique_ptr<OggFile>> mMusic;
    std::vector<float> mOut = std::vector<float>(kBlock * 2);
    std::vector<float> mScratch = std::vector<float>(kBlock * 2);
};

// The processor time of the whole process: our streams are decoded on the feeder thread.
double ProcessSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_BassMix(benchmark::State& state)
{
    const Sounds sounds(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BassScene scene(sounds);
    for (auto _ : state)
        scene.RenderOneSecond();
    state.SetLabel("per second of audio");
}
BENCHMARK(BM_BassMix)
    ->ArgNames({ "channels", "streams" })
    ->Args({ 32, 2 })
    ->Args({ 32, 0 })
    ->Args({ 0, 2 })
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Our second of audio and the peer's in turn, each timed on its own; the iteration's time is ours.
void BM_BassMixAgainstSdl(benchmark::State& state)
{
    const Sounds sounds(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    BassScene ours(sounds);
    PeerScene peer(sounds);
    if (!peer.Ready()) {
        state.SkipWithError("the peer could not decode the sounds");
        return;
    }
    double ourTime = 0.0;
    double peerTime = 0.0;
    for (auto _ : state) {
        const double start = ProcessSeconds();
        ours.RenderOneSecond();
        // The feeder thread tops the music up again within its wake period: that work is ours.
        std::this_thread::sleep_for(kFeederSettle);
        const double middle = ProcessSeconds();
        peer.RenderOneSecond();
        const double end = ProcessSeconds();
        ourTime += middle - start;
        peerTime += end - middle;
        state.SetIterationTime(middle - start);
    }
    const double seconds = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ourTime * 1000.0 / seconds;
    state.counters["peer_ms"] = peerTime * 1000.0 / seconds;
    state.counters["ratio"] = ourTime / peerTime;
    state.SetLabel("per second of audio; peer: effects decoded at load (libvorbisfile, SDL_LoadWAV_RW), "
                   "resampled from their pitched rates by SDL_AudioStream, weighted by volume and balance, "
                   "summed by SDL_MixAudioFormat; music decoded while it plays by ov_read_float");
}
BENCHMARK(BM_BassMixAgainstSdl)
    ->ArgNames({ "channels", "streams" })
    ->Args({ 32, 2 })
    ->Args({ 32, 0 })
    ->Args({ 0, 2 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

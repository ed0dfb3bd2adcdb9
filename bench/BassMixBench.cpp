// CPU cost of the BASS stand-in's mixer per second of 44,100 Hz stereo output, pulled in 1024-frame
// blocks as the SDL device pulls them: 32 playing effect channels (Ogg and WAV, at their own rate and
// pitched) and 2 Ogg music streams decoded ahead. The time includes the feeder thread (process CPU
// time); the goal is under 20 ms per second of audio. The peer is SDL's own SDL_MixAudioFormat adding
// the same number of already decoded float buffers: the cost of summing alone, without decoding,
// resampling, volume or pan.

#include "compat/bass/Bass.h"
#include "support/SoundFixtures.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kBlock = 1024;

class MixScene {
public:
    MixScene(int channels, int streams)
    {
        BASS_Init(0, compat::bass::kOutputRate, 0, nullptr, nullptr);
        BASS_SetConfig(BASS_CONFIG_BUFFER, 2000);
        for (int i = 0; i < 8; ++i) {
            mFiles.push_back(
                bass_test::MakeOgg(bass_test::Sine(44100, 2, 220 + 40 * i, 0.3f, 1.0), 44100, 2));
            mFiles.push_back(
                bass_test::MakeWav(bass_test::Sine(22050, 1, 300 + 50 * i, 0.3f, 0.7), 22050, 1, 16));
        }
        std::vector<HSAMPLE> samples;
        for (const std::string& file : mFiles)
            samples.push_back(BASS_SampleLoad(TRUE, file.data(), 0, static_cast<DWORD>(file.size()), 10, 0));
        for (int i = 0; i < channels; ++i) {
            HSAMPLE sample = samples[static_cast<std::size_t>(i) % samples.size()];
            HCHANNEL channel = BASS_SampleGetChannel(sample, TRUE);
            BASS_CHANNELINFO info {};
            BASS_ChannelGetInfo(channel, &info);
            // Every other channel is pitched, so half of them take the resampling path.
            float pitch = i % 2 ? static_cast<float>(std::pow(1.0594631, i % 7 - 3)) : 1.0f;
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_FREQ, static_cast<float>(info.freq) * pitch);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, 0.05f);
            BASS_ChannelSetAttribute(channel, BASS_ATTRIB_PAN, static_cast<float>(i % 5 - 2) / 2);
            BASS_ChannelFlags(channel, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
            BASS_ChannelPlay(channel, TRUE);
        }
        for (int i = 0; i < streams; ++i)
            mFiles.push_back(
                bass_test::MakeOgg(bass_test::Sine(44100, 2, 110 + 30 * i, 0.2f, 8.0), 44100, 2));
        for (int i = 0; i < streams; ++i) {
            const std::string& file = mFiles[mFiles.size() - 1 - static_cast<std::size_t>(i)];
            HSTREAM stream = BASS_StreamCreateFile(TRUE, file.data(), 0, file.size(), BASS_SAMPLE_LOOP);
            BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 0.5f);
            BASS_ChannelPlay(stream, TRUE);
        }
    }
    ~MixScene() { BASS_Free(); }

private:
    std::vector<std::string> mFiles; // streams read from this memory while they play
};

void RenderOneSecond(std::vector<float>& block)
{
    for (int done = 0; done < compat::bass::kOutputRate; done += kBlock)
        compat::bass::RenderMix(block.data(), std::min(kBlock, compat::bass::kOutputRate - done));
    benchmark::DoNotOptimize(block.data());
}

void BM_BassMix(benchmark::State& state)
{
    MixScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<float> block(kBlock * compat::bass::kOutputChannels);
    for (auto _ : state)
        RenderOneSecond(block);
    state.SetLabel("per second of audio");
}
BENCHMARK(BM_BassMix)
    ->ArgNames({ "channels", "streams" })
    ->Args({ 32, 2 })
    ->Args({ 32, 0 })
    ->Args({ 0, 2 })
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_SdlMixAudioFormatPeer(benchmark::State& state)
{
    const int sources = static_cast<int>(state.range(0));
    std::vector<std::vector<float>> decoded;
    for (int i = 0; i < sources; ++i) {
        bass_test::Frames mono = bass_test::Sine(44100, 1, 200 + 10 * i, 0.3f, 1.0);
        std::vector<float> stereo(mono.size() * 2);
        for (std::size_t f = 0; f < mono.size(); ++f)
            stereo[2 * f] = stereo[2 * f + 1] = mono[f];
        decoded.push_back(std::move(stereo));
    }
    std::vector<float> block(kBlock * 2);
    for (auto _ : state) {
        for (int done = 0; done < compat::bass::kOutputRate; done += kBlock) {
            int frames = std::min(kBlock, compat::bass::kOutputRate - done);
            std::fill(block.begin(), block.end(), 0.0f);
            for (const auto& source : decoded)
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(block.data()),
                    reinterpret_cast<const Uint8*>(source.data() + 2 * done), AUDIO_F32SYS,
                    static_cast<Uint32>(frames * 2 * sizeof(float)), SDL_MIX_MAXVOLUME / 4);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.SetLabel("per second of audio");
}
BENCHMARK(BM_SdlMixAudioFormatPeer)
    ->ArgName("sources")
    ->Arg(34)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

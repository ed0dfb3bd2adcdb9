/*
 * Makes test tones in memory, packs them into WAVE or Ogg Vorbis bytes, and measures what the
 * mixer renders. Samples are interleaved floats throughout, so a frame takes as many elements as
 * there are channels. WAVE numbers are written low byte first by shifting, whatever the byte order
 * of the host.
 */
#include "support/SoundFixtures.h"

#include "compat/bass/Bass.h"
#include "tools/content/VorbisEncoder.h"

#include <cmath>
#include <cstdlib>

namespace bass_test {
namespace {

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void Put32(std::string& out, unsigned v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

} // namespace

Frames Sine(int rate, int channels, double hz, float amplitude, double seconds)
{
    std::size_t count = static_cast<std::size_t>(rate * seconds);
    Frames out(count * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    return out;
}

std::string MakeWav(const Frames& frames, int rate, int channels, int bits)
{
    std::string data;
    // Samples must lie within -1 to 1, as nothing is clamped here. In 8 bits 0 becomes 128, 1
    // becomes 255 and -1 becomes 1.
    for (float s : frames) {
        if (bits == 8)
            data += static_cast<char>(static_cast<unsigned char>(std::lround(s * 127) + 128));
        else
            Put16(data, static_cast<unsigned>(static_cast<std::uint16_t>(std::lround(s * 32767))));
    }
    std::string out = "RIFF";
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of the format chunk, 8 of the data
    // chunk's header, then the samples.
    Put32(out, static_cast<unsigned>(36 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(channels));
    Put32(out, static_cast<unsigned>(rate));
    Put32(out, static_cast<unsigned>(rate * channels * bits / 8));
    Put16(out, static_cast<unsigned>(channels * bits / 8));
    Put16(out, static_cast<unsigned>(bits));
    out += "data";
    Put32(out, static_cast<unsigned>(data.size()));
    return out + data;
}

std::string MakeOgg(const Frames& frames, int rate, int channels)
{
    return content::EncodeVorbis(frames, rate, channels, 0.6f);
}

// The range must not be empty, since its length is the divisor.
float Rms(const Frames& stereo, int side, std::size_t first, std::size_t last)
{
    double sum = 0;
    for (std::size_t i = first; i < last; ++i)
        sum += double(stereo[2 * i + side]) * stereo[2 * i + side];
    return static_cast<float>(std::sqrt(sum / double(last - first)));
}

Frames Render(int frames)
{
    Frames out(static_cast<std::size_t>(frames) * 2);
    compat::bass::RenderMix(out.data(), frames);
    return out;
}

} // namespace bass_test

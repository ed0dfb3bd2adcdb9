#include "support/SoundFixtures.h"

#include "compat/bass/Bass.h"

#include <vorbis/vorbisenc.h>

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

void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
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
    for (float s : frames) {
        if (bits == 8)
            data += static_cast<char>(static_cast<unsigned char>(std::lround(s * 127) + 128));
        else
            Put16(data, static_cast<unsigned>(static_cast<std::uint16_t>(std::lround(s * 32767))));
    }
    std::string out = "RIFF";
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
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0)
        std::abort();
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page))
        AppendPage(out, page);

    std::size_t total = frames.size() / static_cast<std::size_t>(channels);
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        int n = static_cast<int>(std::min<std::size_t>(1024, total - done));
        float** buffer = vorbis_analysis_buffer(&dsp, 1024);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = frames[(done + i) * channels + c];
        vorbis_analysis_wrote(&dsp, n);
        done += static_cast<std::size_t>(n);
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    AppendPage(out, page);
                    ended = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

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

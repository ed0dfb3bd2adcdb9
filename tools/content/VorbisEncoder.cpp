/*
 * Compresses interleaved float samples into an Ogg Vorbis stream held in a string. Samples pass in
 * pieces through libvorbis's analysis buffer, come out as blocks, then as packets, and are
 * collected into Ogg pages. The loop ends only when the page carrying the end-of-stream mark has
 * been written.
 */
#include "tools/content/VorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace content {

namespace {

void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

} // namespace

std::string EncodeVorbis(const std::vector<float>& frames, int rate, int channels, float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // The channel test comes first, so the encoder is never set up with zero or negative channels.
    if (channels < 1 || vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refuses " + std::to_string(channels) + " channels at "
            + std::to_string(rate) + " Hz");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the output the same from build to build.
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the headers out now, so that audio begins on a new page as Vorbis in Ogg
    // requires.
    while (ogg_stream_flush(&stream, &page))
        AppendPage(out, page);

    // Counts sample frames, not floats; an incomplete frame at the end is dropped.
    const std::size_t total = frames.size() / static_cast<std::size_t>(channels);
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        // A last call with no samples marks the end of the stream.
        const int n = static_cast<int>(std::min<std::size_t>(1024, total - done));
        float** buffer = vorbis_analysis_buffer(&dsp, 1024);
        // Splits the interleaved samples into one array per channel: in stereo, frame 1026 of
        // channel 1 is read from index 1026 * 2 + 1 = 2053.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = frames[(done + static_cast<std::size_t>(i)) * static_cast<std::size_t>(channels)
                    + static_cast<std::size_t>(c)];
        vorbis_analysis_wrote(&dsp, n);
        done += static_cast<std::size_t>(n);
        // One piece may complete no block or several, so drain whatever is ready before adding
        // more.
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
    // The block and the analysis state refer to the info, so it is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace content

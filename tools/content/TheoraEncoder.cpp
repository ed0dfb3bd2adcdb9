/*
 * Encodes drawn pictures into an Ogg Theora stream held in a string. The headers go out first;
 * then each picture is fetched through the callback, converted from RGB to Y'CbCr planes with
 * quarter-size chroma, and given to the encoder, whose packets are gathered into Ogg pages. The
 * planes are allocated once and refilled for each frame.
 */
#include "tools/content/TheoraEncoder.h"

#include <theora/theoraenc.h>

#include <stdexcept>
#include <vector>

namespace content {

namespace {

// With flush, every waiting packet is forced out, even on a part-filled page; without it, only
// pages libogg considers ready are written, which keeps the page overhead low.
void AppendPages(ogg_stream_state& stream, std::string& out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    }
}

// Rounds to the nearest integer by adding a half before the cast truncates, so 100.6 becomes 101;
// values outside 0 to 255 are pinned first.
unsigned char Clamp(double v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
}

} // namespace

std::string EncodeTheora(int width, int height, int fps, int frames, const std::function<cairo_surface_t*(int)>& draw,
    int quality)
{
    // Theora codes whole 16 x 16 blocks; the picture is the visible part of the frame.
    const int frameWidth = (width + 15) & ~15;
    // Rounds up to a multiple of 16: a height of 180 gives 195 and, with the low four bits
    // cleared, 192.
    const int frameHeight = (height + 15) & ~15;
    th_info info;
    th_info_init(&info);
    info.frame_width = static_cast<ogg_uint32_t>(frameWidth);
    info.frame_height = static_cast<ogg_uint32_t>(frameHeight);
    info.pic_width = static_cast<ogg_uint32_t>(width);
    info.pic_height = static_cast<ogg_uint32_t>(height);
    info.fps_numerator = static_cast<ogg_uint32_t>(fps);
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_ITU_REC_470BG;
    info.pixel_fmt = TH_PF_420;
    info.quality = quality;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    // The encoder keeps its own copy of the settings, so this can go before the result is checked.
    th_info_clear(&info);
    if (!encoder || width < 2 || height < 2 || fps < 1 || frames < 1) {
        if (encoder)
            th_encode_free(encoder);
        throw std::runtime_error("the Theora encoder refuses a " + std::to_string(width) + " x " + std::to_string(height)
            + " video");
    }
    std::string out;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // The first header alone on the first page, as players expect.
    th_encode_flushheader(encoder, &comment, &packet);
    ogg_stream_packetin(&stream, &packet);
    AppendPages(stream, out, true);
    // Returns a positive value while header packets remain and 0 once all are out. The flush below
    // then makes the video data start on a fresh page.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
        ogg_stream_packetin(&stream, &packet);
    AppendPages(stream, out, true);

    const std::size_t lumaSize = static_cast<std::size_t>(frameWidth * frameHeight);
    // Luma 16 and chroma 128 are black in video range. Padding beyond the picture is never written
    // below, so it stays black in every frame.
    std::vector<unsigned char> y(lumaSize, 16), cb(lumaSize / 4, 128), cr(lumaSize / 4, 128);
    for (int n = 0; n < frames; ++n) {
        cairo_surface_t* surface = draw(n);
        // Cairo may hold pending drawing; it must be finished before the pixels are read directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        auto rgb = [&](int px, int py, double& r, double& g, double& b) {
            // The picture is drawn opaque; a transparent pixel shows as black.
            const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + py * stride)[px];
            r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        };
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px) {
                double r, g, b;
                rgb(px, py, r, g, b);
                // Scales to video range: black gives 16, and white gives 16 + 219.859 * 255 / 256,
                // which is 235.
                y[static_cast<std::size_t>(py * frameWidth + px)] = Clamp(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256);
            }
        for (int py = 0; py + 1 < height; py += 2)
            for (int px = 0; px + 1 < width; px += 2) {
                double r = 0, g = 0, b = 0;
                // Averages a 2 x 2 block, k running over top left, top right, bottom left, bottom
                // right.
                for (int k = 0; k < 4; ++k) {
                    double pr, pg, pb;
                    rgb(px + k % 2, py + k / 2, pr, pg, pb);
                    r += pr / 4, g += pg / 4, b += pb / 4;
                }
                // With a frame width of 320, pixel (6, 4) lands at 2 * 320 / 2 + 3 = 323, column 3
                // of chroma row 2.
                const std::size_t at = static_cast<std::size_t>(py / 2 * frameWidth / 2 + px / 2);
                cb[at] = Clamp(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256);
                cr[at] = Clamp(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256);
            }
        th_ycbcr_buffer planes = {
            { frameWidth, frameHeight, frameWidth, y.data() },
            { frameWidth / 2, frameHeight / 2, frameWidth / 2, cb.data() },
            { frameWidth / 2, frameHeight / 2, frameWidth / 2, cr.data() },
        };
        if (th_encode_ycbcr_in(encoder, planes) != 0) {
            th_comment_clear(&comment);
            ogg_stream_clear(&stream);
            th_encode_free(encoder);
            throw std::runtime_error("the Theora encoder refused frame " + std::to_string(n));
        }
        // The flag on the last frame makes the encoder mark its final packet as the end of the
        // stream.
        while (th_encode_packetout(encoder, n == frames - 1, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        AppendPages(stream, out, false);
    }
    AppendPages(stream, out, true);
    th_comment_clear(&comment);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return out;
}

} // namespace content

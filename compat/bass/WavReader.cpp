/*
 * Walks the chunks of a WAVE image in memory, remembers the format chunk and turns the first data
 * chunk into interleaved floats from -1 up to just below 1. The error is preset to the file-form
 * code, which the early returns report unless the format check replaces it. `out` is not touched
 * until the checks have passed.
 */
#include "compat/bass/WavReader.h"

#include "compat/bass/Bass.h"

#include <cstring>

namespace compat::bass {
namespace {

std::uint32_t Le32(const std::uint8_t* p)
{
    // The top byte is widened first, as 0x80 or more shifted by 24 does not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint16_t kFormatPcm = 1;

} // namespace

bool ReadWav(const std::uint8_t* data, std::size_t size, PcmData& out, int& error)
{
    error = BASS_ERROR_FILEFORM;
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;

    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = data + pos;
        std::uint32_t length = Le32(chunk + 4);
        std::size_t body = pos + 8;
        // Compared with what is left rather than added to `body`, so a huge length cannot wrap
        // around.
        if (length > size - body)
            return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16)
                return false;
            format = Le16(data + body);
            channels = Le16(data + body + 2);
            rate = Le32(data + body + 4);
            blockAlign = Le16(data + body + 12);
            bits = Le16(data + body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            // The block size must match tightly packed samples, 4 bytes for 16-bit stereo, because
            // the loops below step without gaps.
            if (format != kFormatPcm || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate == 0
                || blockAlign != channels * bits / 8) {
                error = BASS_ERROR_FORMAT;
                return false;
            }
            // Keeps whole frames: 7 bytes of 16-bit stereo hold 3 samples, cut to 2.
            std::size_t count = length / (bits / 8);
            count -= count % channels;
            out.rate = static_cast<int>(rate);
            out.channels = channels;
            out.samples.resize(count);
            const std::uint8_t* p = data + body;
            if (bits == 8) {
                for (std::size_t i = 0; i < count; ++i)
                    out.samples[i] = (static_cast<int>(p[i]) - 128) / 128.0f;
            } else {
                // The signed cast turns 0x8000 into -32768, which becomes -1.0.
                for (std::size_t i = 0; i < count; ++i)
                    out.samples[i] = static_cast<std::int16_t>(Le16(p + 2 * i)) / 32768.0f;
            }
            error = BASS_OK;
            return true;
        }
        // Chunks are padded to an even length.
        pos = body + length + (length & 1);
    }
    return false;
}

} // namespace compat::bass

/*
 * Turns the bytes of an Ogg or WAV file into sound, either decoded whole or as a stream decoder.
 * Both entry points choose the format by the leading bytes, not by a file name. WAV is decoded
 * whole on either path, whereas an Ogg stream is decoded as it is read. Failure gives null with
 * the reason in `error`.
 */
#include "compat/bass/SoundFile.h"

#include "compat/bass/OggDecoder.h"
#include "compat/bass/PcmDecoder.h"
#include "compat/bass/WavReader.h"
#include "vorn/thread/LoadStop.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace compat::bass {
namespace {

enum class Kind { Unknown, Ogg, Wav };

Kind Recognise(ByteSource& source)
{
    unsigned char head[12] = {};
    std::size_t n = source.Read(head, sizeof head);
    // The decoders read from the current position, so the bytes just examined must be given back.
    source.Seek(0);
    if (n >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return Kind::Ogg;
    // Bytes 4 to 7 hold the RIFF size, which varies from file to file, so they are left out of the
    // comparison.
    if (n == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return Kind::Wav;
    return Kind::Unknown;
}

std::shared_ptr<const PcmData> DecodeWav(ByteSource& source, int& error)
{
    std::uint64_t length = source.Length();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // A source that delivers less than its stated length is refused rather than parsed with a
    // zeroed tail.
    if (source.Read(bytes.data(), bytes.size()) != bytes.size()) {
        error = BASS_ERROR_FILEFORM;
        return nullptr;
    }
    auto pcm = std::make_shared<PcmData>();
    if (!ReadWav(bytes.data(), bytes.size(), *pcm, error))
        return nullptr;
    return pcm;
}

// The decoder owns its source, so the caller's source is lent through a forwarding wrapper.
class BorrowedSource final : public ByteSource {
public:
    explicit BorrowedSource(ByteSource& inner)
        : mInner(inner)
    {
    }
    std::size_t Read(void* buffer, std::size_t bytes) override { return mInner.Read(buffer, bytes); }
    bool Seek(std::uint64_t offset) override { return mInner.Seek(offset); }
    std::uint64_t Tell() const override { return mInner.Tell(); }
    std::uint64_t Length() const override { return mInner.Length(); }

private:
    ByteSource& mInner;
};

std::shared_ptr<const PcmData> DecodeOgg(ByteSource& source, int& error)
{
    // The wrapper dies with the decoder when this function returns, while the caller's source
    // lives on.
    auto decoder = OggDecoder::Open(std::make_unique<BorrowedSource>(source), error);
    if (!decoder)
        return nullptr;
    auto pcm = std::make_shared<PcmData>();
    pcm->rate = decoder->Rate();
    pcm->channels = decoder->Channels();
    constexpr int kChunk = 4096;
    for (;;) {
        // A long file is decoded whole here, on the loading thread: a quit asked ends it.
        if (vorn::thread::LoadStopRequested()) {
            error = BASS_ERROR_FILEFORM;
            return nullptr;
        }
        std::size_t used = pcm->samples.size();
        // Makes room for a full chunk, decodes straight into it, then trims to what came. In
        // stereo with 8192 samples used, the vector grows to 16384, and 1000 decoded frames cut it
        // back to 10192. At the end n is 0, which removes the whole extra chunk before the loop
        // stops.
        pcm->samples.resize(used + kChunk * static_cast<std::size_t>(pcm->channels));
        int n = decoder->Read(pcm->samples.data() + used, kChunk);
        if (n < 0) {
            error = BASS_ERROR_FILEFORM;
            return nullptr;
        }
        pcm->samples.resize(used + static_cast<std::size_t>(n) * static_cast<std::size_t>(pcm->channels));
        if (n == 0)
            break;
    }
    // Growing can leave spare capacity, which would otherwise stay allocated as long as the sound
    // is held.
    pcm->samples.shrink_to_fit();
    return pcm;
}

} // namespace

std::shared_ptr<const PcmData> DecodeWholeFile(ByteSource& source, int& error)
{
    switch (Recognise(source)) {
    case Kind::Ogg:
        return DecodeOgg(source, error);
    case Kind::Wav:
        return DecodeWav(source, error);
    case Kind::Unknown:
        break;
    }
    error = BASS_ERROR_FILEFORM;
    return nullptr;
}

std::unique_ptr<StreamDecoder> OpenStreamDecoder(std::unique_ptr<ByteSource> source, int& error)
{
    switch (Recognise(*source)) {
    case Kind::Ogg:
        // The decoder takes over the source because it goes on reading from it during playback.
        return OggDecoder::Open(std::move(source), error);
    case Kind::Wav: {
        // All the bytes are read here, so the source need not outlive this call; PcmDecoder holds
        // just the decoded data.
        auto pcm = DecodeWav(*source, error);
        if (!pcm)
            return nullptr;
        return std::make_unique<PcmDecoder>(std::move(pcm));
    }
    case Kind::Unknown:
        break;
    }
    error = BASS_ERROR_FILEFORM;
    return nullptr;
}

} // namespace compat::bass

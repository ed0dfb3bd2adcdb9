/*
 * Decodes Ogg Vorbis by letting libvorbisfile pull bytes from a ByteSource through callbacks. Open
 * checks the format and hands source and library state to the decoder; Read then turns the
 * library's separate channel arrays into interleaved frames.
 */
#include "compat/bass/OggDecoder.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>

namespace compat::bass {

struct OggDecoder::File {
    OggVorbis_File vf;
};

namespace {

size_t ReadBytes(void* buffer, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    // The library expects fread's result, a count of whole items rather than bytes.
    return static_cast<ByteSource*>(source)->Read(buffer, size * count) / size;
}

int SeekBytes(void* source, ogg_int64_t offset, int whence)
{
    auto* bytes = static_cast<ByteSource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(bytes->Tell());
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(bytes->Length());
    // In a 1000-byte source, SEEK_END with -100 gives 900. A negative target is refused before the
    // unsigned cast could make it huge.
    ogg_int64_t target = base + offset;
    if (target < 0)
        return -1;
    return bytes->Seek(static_cast<std::uint64_t>(target)) ? 0 : -1;
}

long TellBytes(void* source)
{
    return static_cast<long>(static_cast<ByteSource*>(source)->Tell());
}

} // namespace

OggDecoder::OggDecoder(std::unique_ptr<ByteSource> source, std::unique_ptr<File> file, int rate, int channels)
    : mSource(std::move(source))
    , mFile(std::move(file))
    , mRate(rate)
    , mChannels(channels)
{
}

std::unique_ptr<OggDecoder> OggDecoder::Open(std::unique_ptr<ByteSource> source, int& error)
{
    // There is no close callback because mSource owns the bytes. The library keeps the raw
    // pointer, which stays valid when the unique_ptr is moved into the decoder.
    ov_callbacks callbacks { ReadBytes, SeekBytes, nullptr, TellBytes };
    auto file = std::make_unique<File>();
    if (ov_open_callbacks(source.get(), &file->vf, nullptr, 0, callbacks) < 0) {
        error = BASS_ERROR_FILEFORM;
        return nullptr;
    }
    vorbis_info* info = ov_info(&file->vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        ov_clear(&file->vf);
        error = BASS_ERROR_FORMAT;
        return nullptr;
    }
    int rate = static_cast<int>(info->rate);
    int channels = info->channels;
    return std::unique_ptr<OggDecoder>(new OggDecoder(std::move(source), std::move(file), rate, channels));
}

OggDecoder::~OggDecoder()
{
    // This runs before the members are destroyed, so the library lets go of its state while the
    // source still exists.
    ov_clear(&mFile->vf);
}

int OggDecoder::Read(float* out, int frames)
{
    int done = 0;
    while (done < frames) {
        float** pcm = nullptr;
        int section = 0;
        // One call may give fewer frames than asked for, hence the loop; 0 means the end of the
        // data.
        long n = ov_read_float(&mFile->vf, &pcm, frames - done, &section);
        if (n == 0)
            break;
        if (n < 0)
            return -1;
        // A chained file whose later links change the format cannot continue in this one's.
        vorbis_info* info = ov_info(&mFile->vf, section);
        if (!info || info->channels != mChannels || info->rate != mRate)
            return -1;
        // For stereo with done at 100, frame i = 2 goes to out[204] and out[205].
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < mChannels; ++c)
                out[(done + i) * mChannels + c] = pcm[c][i];
        done += static_cast<int>(n);
    }
    return done;
}

bool OggDecoder::Rewind()
{
    return ov_pcm_seek(&mFile->vf, 0) == 0;
}

} // namespace compat::bass

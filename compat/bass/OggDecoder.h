#pragma once

#include "compat/bass/ByteSource.h"
#include "compat/bass/StreamDecoder.h"

#include <memory>

namespace compat::bass {

// Ogg Vorbis through libvorbisfile, reading from any byte source.
class OggDecoder final : public StreamDecoder {
public:
    // Null with the reason in `error` when the data is not Ogg Vorbis of one or two channels.
    static std::unique_ptr<OggDecoder> Open(std::unique_ptr<ByteSource> source, int& error);
    ~OggDecoder() override;

    int Rate() const override { return mRate; }
    int Channels() const override { return mChannels; }
    int Read(float* out, int frames) override;
    bool Rewind() override;

private:
    struct File;
    OggDecoder(std::unique_ptr<ByteSource> source, std::unique_ptr<File> file, int rate, int channels);

    std::unique_ptr<ByteSource> mSource;
    std::unique_ptr<File> mFile;
    int mRate;
    int mChannels;
};

} // namespace compat::bass

#pragma once

namespace compat::bass {

// Decodes a sound file piece by piece into interleaved float frames.
class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    // Decodes up to `frames` frames into `out`; 0 at the end of the data, -1 when the data is corrupt.
    virtual int Read(float* out, int frames) = 0;
    // Goes back to the first frame; false when the file cannot seek.
    virtual bool Rewind() = 0;
};

} // namespace compat::bass

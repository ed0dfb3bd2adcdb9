/*
 * Runs both decoding paths over the same arbitrary bytes: a decode of the whole file, then a
 * stream decoder read, rewound and read again. Errors and decoded samples are ignored, so input
 * that is no sound file simply ends early.
 */
#include "compat/bass/SoundFuzzEntry.h"

#include "compat/bass/ByteSource.h"
#include "compat/bass/SoundFile.h"
#include "compat/bass/StreamDecoder.h"

#include <vector>

namespace bass_test {

void FuzzSound(const std::uint8_t* data, std::size_t size)
{
    int error = 0;
    std::unique_ptr<compat::bass::ByteSource> whole = compat::bass::MakeMemorySource(data, size);
    compat::bass::DecodeWholeFile(*whole, error);
    std::unique_ptr<compat::bass::StreamDecoder> stream
        = compat::bass::OpenStreamDecoder(compat::bass::MakeMemorySource(data, size), error);
    if (!stream)
        return;
    constexpr int kFrames = 256;
    // Read counts frames, not floats, so the buffer needs room for every channel: 512 floats for
    // stereo.
    std::vector<float> frames(static_cast<std::size_t>(kFrames) * static_cast<std::size_t>(stream->Channels()));
    for (int round = 0; round < 2; ++round) {
        // The cap of 512 chunks, at most 131072 frames a round, bounds the time spent on input
        // that decodes to something very long.
        for (int chunk = 0; chunk < 512 && stream->Read(frames.data(), kFrames) > 0; ++chunk) { }
        if (!stream->Rewind())
            break;
    }
}

} // namespace bass_test

#pragma once

#include "compat/bass/StreamDecoder.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace compat::bass {

// The decoded-ahead buffer of one stream. The feeder thread (and, when it falls behind, the mixer's
// caller) decodes into it piece by piece; the mixer reads from it. Looping is done by seeking the
// decoder back to the start, so the buffer holds the loop's end and its start back to back.
//
// Every field is guarded by the library lock except the decoder, which has a lock of its own so
// that decoding (which may call the caller's file functions) never runs under the library lock.
class StreamFeed {
public:
    explicit StreamFeed(std::unique_ptr<StreamDecoder> decoder);

    const int rate;
    const int channels;

    std::vector<float> buffer;
    std::uint64_t bufferStart = 0; // frame number (counted since the last restart) of buffer[0]
    bool loop = false;

    std::uint64_t BufferEnd() const
    {
        return bufferStart + buffer.size() / static_cast<std::size_t>(channels);
    }
    // Whether decoding can still add frames.
    bool CanProduce() const { return !mExhausted && (!mDecoderAtEnd || loop); }

    // Playing again from the start: the buffer is emptied and the decoder goes back at its next turn.
    void Restart();
    // Switching looping off drops any start of the next round that was decoded ahead of `readFrame`.
    void SetLoop(bool looping, std::uint64_t readFrame);
    // Frees the frames before `readFrame` once enough have gathered; returns how many went.
    std::uint64_t DropPlayed(std::uint64_t readFrame);

    // Called without the library lock: decodes up to `frames` frames and appends them under `libraryLock`.
    void DecodeChunk(std::mutex& libraryLock, int frames);
    // Releases the decoder and its file now, waiting for a decode in progress.
    void Close();

private:
    bool mDecoderAtEnd = false;
    bool mExhausted = false;
    bool mRewindPending = false;
    std::uint64_t mGeneration = 0;
    std::deque<std::uint64_t> mWraps; // frame numbers where a new round begins

    std::mutex mDecoderLock;
    std::unique_ptr<StreamDecoder> mDecoder;
    std::vector<float> mScratch;
};

} // namespace compat::bass

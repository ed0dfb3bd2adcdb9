#include "compat/bass/StreamFeed.h"

#include <algorithm>

namespace compat::bass {

StreamFeed::StreamFeed(std::unique_ptr<StreamDecoder> decoder)
    : rate(decoder->Rate())
    , channels(decoder->Channels())
    , mDecoder(std::move(decoder))
{
}

void StreamFeed::Restart()
{
    buffer.clear();
    bufferStart = 0;
    mWraps.clear();
    mDecoderAtEnd = false;
    mExhausted = false;
    mRewindPending = true;
    ++mGeneration;
}

void StreamFeed::SetLoop(bool looping, std::uint64_t readFrame)
{
    loop = looping;
    if (looping)
        return;
    auto next = std::find_if(mWraps.begin(), mWraps.end(), [&](std::uint64_t w) { return w > readFrame; });
    if (next == mWraps.end())
        return;
    buffer.resize(static_cast<std::size_t>(*next - bufferStart) * static_cast<std::size_t>(channels));
    mWraps.clear();
    mDecoderAtEnd = true;
    // A chunk being decoded now continues the round that was just cut off.
    ++mGeneration;
}

std::uint64_t StreamFeed::DropPlayed(std::uint64_t readFrame)
{
    std::uint64_t played = readFrame - bufferStart;
    std::uint64_t total = BufferEnd() - bufferStart;
    // Moving the rest down costs a copy, so wait until the played part outweighs it.
    if (played < 16384 || played < total - played)
        return 0;
    buffer.erase(buffer.begin(),
        buffer.begin() + static_cast<std::ptrdiff_t>(played * static_cast<std::uint64_t>(channels)));
    bufferStart = readFrame;
    while (!mWraps.empty() && mWraps.front() <= readFrame)
        mWraps.pop_front();
    return played;
}

void StreamFeed::DecodeChunk(std::mutex& libraryLock, int frames)
{
    std::lock_guard<std::mutex> decoding(mDecoderLock);
    if (!mDecoder)
        return;
    std::uint64_t generation;
    bool rewind;
    bool wrap;
    {
        std::lock_guard<std::mutex> guard(libraryLock);
        if (!CanProduce())
            return;
        generation = mGeneration;
        rewind = mRewindPending;
        wrap = mDecoderAtEnd && loop;
    }
    bool seeked = !(rewind || wrap) || mDecoder->Rewind();
    mScratch.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    int n = seeked ? mDecoder->Read(mScratch.data(), frames) : -1;

    std::lock_guard<std::mutex> guard(libraryLock);
    if (generation != mGeneration)
        return;
    mRewindPending = false;
    if (wrap && !loop) {
        // Looping was switched off while this chunk went back to the start: the stream ends where the
        // round did.
        mDecoderAtEnd = true;
        return;
    }
    if (n < 0) {
        // Corrupt data or a file that cannot seek back: the stream ends where it got to.
        mDecoderAtEnd = true;
        mExhausted = true;
        return;
    }
    if (wrap) {
        mDecoderAtEnd = false;
        if (n > 0)
            mWraps.push_back(BufferEnd());
    }
    if (n == 0) {
        mDecoderAtEnd = true;
        // Nothing right after going back to the start: an empty file would loop forever.
        if (rewind || wrap)
            mExhausted = true;
        return;
    }
    buffer.insert(
        buffer.end(), mScratch.begin(), mScratch.begin() + static_cast<std::ptrdiff_t>(n) * channels);
}

void StreamFeed::Close()
{
    std::lock_guard<std::mutex> decoding(mDecoderLock);
    mDecoder.reset();
}

} // namespace compat::bass

#pragma once

// A moving picture: the stream of an ".ogv" file (Ogg with a Theora video track; other tracks are
// read past). It decodes frames as the game runs and hands the newest one, converted to 32-bit
// pixels, to whoever reads the image. It is also the image's animation, so sprites pause, resume
// and restart a video as they do a frame animation.
//
// A video advances only while it is shown: each read subscribes the stream to the per-frame event,
// which decodes the frames that the elapsed time asks for and then lets go until the next read.

#include "vorn/_quodle/app/AppLoop.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/core/Path.h"
#include "vorn/core/Subscriber.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <vector>

struct PakFileHandle;

namespace ImageLib {

class OggTheoraStream : public Zeth::Subscriber<vorn::AppLoopN<1>>, public Quodle::Image::Stream {
public:
    // Results of Init.
    enum : int {
        kReady = 0,
        kNoVideo = 2, // no data, or no Theora track
        kBrokenHeaders = 3, // the track lost data within its headers
        kBadHeader = 4,
        kEndInHeaders = 5,
        kTooLarge = 6, // frames of a size no picture may have
    };

    // Takes the file; null (the file closed) when it holds no playable video, which is reported
    // with the file's name, as are frames refused for their size.
    static boost::intrusive_ptr<Quodle::Image::Stream> Open(PakFileHandle* file, const vorn::Path& name);

    OggTheoraStream();
    ~OggTheoraStream() override;
    OggTheoraStream(const OggTheoraStream&) = delete;
    OggTheoraStream& operator=(const OggTheoraStream&) = delete;

    // Starts afresh over the file (taking it) and reads the headers.
    int Init(PakFileHandle* file);

    void GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image* image) override;
    bool Read(Quodle::Image* image, void* bits, unsigned flags) override;
    void Finish(Quodle::Image* image) override;

    void OnEvent(vorn::AppLoopN<1>& event) override;

    // Decodes the frames that the elapsed time covers; false at the end of the file.
    bool Advance(std::int64_t elapsedMs);
    // Back to the first frame (once the video has shown frames).
    void Rewind();

    // Over the whole run: frames handed out, frames decoded but never handed out, duplicates, reads.
    std::uint32_t FramesShown() const { return mFramesShown; }
    std::uint32_t FramesSkipped() const { return mFramesSkipped; }
    std::uint32_t Duplicates() const { return mDuplicates; }
    std::uint32_t Reads() const { return mReads; }

    // The stream's animation: lives inside the stream, which the image holds as its source.
    class Anima : public Quodle::Image::Anim {
    public:
        explicit Anima(OggTheoraStream* owner)
            : mOwner(owner)
        {
        }
        void Destroy() override { }

        void AttachTo(Quodle::Image* image) override;
        void SetInfo(const Quodle::Image::AnimInfo& info) override;
        void GetFrame(Quodle::Image::Frame& frame, const Quodle::Image* image, std::uint32_t now) override;
        bool SetPaused(bool paused) override;
        void Restart() override;
        bool IsPlaying() override;

    private:
        OggTheoraStream* mOwner;
        std::int32_t mMode = 0;
        std::int32_t mMsPerFrame = -1;
    };

private:
    void Reset();
    int ReadHeaders();
    // Reads the next 4096 bytes into the sync state; false when nothing came or a quit was asked.
    bool ReadChunk();
    // Hands the page to the logical stream of its serial number; pages of others are dropped.
    void RoutePage(ogg_page& page);
    // The Theora track's next packet, reading as much of the file as it needs; false at the end.
    bool NextPacket(ogg_packet& packet);
    ogg_stream_state* Track();

    PakFileHandle* mFile = nullptr;
    ogg_sync_state mSync;
    int mTrack = -1; // index into mStreams
    std::vector<ogg_stream_state> mStreams;
    th_setup_info* mSetup = nullptr;
    th_info mInfo;
    th_comment mComment;
    th_dec_ctx* mDecoder = nullptr;
    std::uint32_t mFpsNumerator = 0;
    std::uint32_t mFpsDenominator = 0;
    std::int32_t mFrameWidth = 0;
    std::int32_t mFrameHeight = 0;
    std::int32_t mPicX = 0;
    std::int32_t mPicY = 0;
    std::int32_t mPicWidth = 0;
    std::int32_t mPicHeight = 0;
    int mPostProcessing = 0;
    std::uint32_t mDecoded = 0; // since the last read
    std::uint32_t mDropped = 0; // since the last read
    std::uint32_t mFramesShown = 0;
    std::uint32_t mFramesSkipped = 0;
    std::uint32_t mDuplicates = 0;
    std::uint32_t mReads = 0;
    std::int64_t mLastFrameIndex = -1;
    std::int64_t mStepRemaining = 0; // ms of the current frame still to show
    Anima mAnima { this };
    bool mHasFrame = false; // the decoder holds a picture to hand out
    bool mMoreFrames = false; // the last advance did not reach the end
    bool mPlaying = true;
};

} // namespace ImageLib

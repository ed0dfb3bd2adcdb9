/*
 * Plays an Ogg Theora video as an image source: it pulls the file through libogg in small chunks,
 * decodes frames with libtheora as time passes and converts the newest one when the image is read.
 * Init must succeed before anything can be decoded. Then the work goes round in a loop: Read hands
 * out a frame and subscribes to the application loop, OnEvent spends the elapsed time in Advance
 * until a new frame waits, and the animation marks the image changed so that it is read again. The
 * counter mDecoded ties these together: Advance raises it and Read clears it.
 */
#include "vorn/_quodle/image/OggTheoraStream.h"

#include "vorn/_quodle/image/BlitCvsYUV420toARGB.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/core/Generator.h"
#include "vorn/thread/LoadStop.h"

#include <cstdio>
#include <cstring>

namespace ImageLib {

namespace {

constexpr std::size_t kChunkSize = 4096;

// Image flag: show the video's luma only.
constexpr std::uint32_t kGreyVideo = 0x20;

// What the report says of a file whose headers Init refused.
const char* CauseOf(int code)
{
    switch (code) {
    case OggTheoraStream::kNoVideo:
        return "it holds no Ogg Theora video";
    case OggTheoraStream::kBrokenHeaders:
        return "its video headers are incomplete";
    case OggTheoraStream::kBadHeader:
        return "a video header cannot be read";
    case OggTheoraStream::kEndInHeaders:
        return "the file ends inside its video headers";
    default:
        return "it cannot be read";
    }
}

} // namespace

// The stream owns the file from Init on, whatever the result, so each null return also closes it:
// the last reference goes and the destructor runs Reset.
boost::intrusive_ptr<Quodle::Image::Stream> OggTheoraStream::Open(PakFileHandle* file, const vorn::Path& name)
{
    boost::intrusive_ptr<OggTheoraStream> stream(new OggTheoraStream);
    const int code = stream->Init(file);
    // Headers cut off by a quit asked are no fault of the file's.
    if (vorn::thread::LoadStopRequested())
        return nullptr;
    // Init leaves the parsed header in mInfo when it refuses the size, so the check can be
    // repeated here with the name, for its report.
    if (code == kTooLarge)
        CheckPictureSize(name, stream->mInfo.frame_width, stream->mInfo.frame_height);
    else if (code != kReady)
        ReportDamagedPicture(name, CauseOf(code), "video");
    if (code != kReady)
        return nullptr;
    return stream;
}

// These structs must be valid before the first Reset, which Init calls at once and which clears
// them.
OggTheoraStream::OggTheoraStream()
{
    ogg_sync_init(&mSync);
    th_info_init(&mInfo);
    th_comment_init(&mComment);
}

// Reset leaves the info and comment initialised for another Init, hence the final clears after it.
OggTheoraStream::~OggTheoraStream()
{
    Reset();
    ogg_sync_clear(&mSync);
    th_info_clear(&mInfo);
    th_comment_clear(&mComment);
}

// Returns to the state before Init, freeing what the last file needed. The pause state is kept.
void OggTheoraStream::Reset()
{
    if (mFile != nullptr) {
        PakClose(mFile);
        mFile = nullptr;
    }
    for (ogg_stream_state& state : mStreams)
        ogg_stream_clear(&state);
    mStreams.clear();
    mTrack = -1;
    ogg_sync_reset(&mSync);
    if (mDecoder != nullptr) {
        th_decode_free(mDecoder);
        mDecoder = nullptr;
    }
    if (mSetup != nullptr) {
        th_setup_free(mSetup);
        mSetup = nullptr;
    }
    th_info_clear(&mInfo);
    th_info_init(&mInfo);
    th_comment_clear(&mComment);
    th_comment_init(&mComment);
    mFpsNumerator = mFpsDenominator = 0;
    mFrameWidth = mFrameHeight = 0;
    mPicX = mPicY = mPicWidth = mPicHeight = 0;
    mDecoded = mDropped = 0;
    mFramesShown = mFramesSkipped = mDuplicates = mReads = 0;
    mLastFrameIndex = -1;
    mStepRemaining = 0;
    mHasFrame = false;
    mMoreFrames = false;
}

// Reset closes any file held from before, so the one passed in must not be that same file.
int OggTheoraStream::Init(PakFileHandle* file)
{
    Reset();
    mFile = file;
    if (int code = ReadHeaders(); code != kReady)
        return code;
    // A frame rate of zero would make every frame last forever.
    if (mInfo.fps_numerator == 0 || mInfo.fps_denominator == 0)
        return kBadHeader;
    // Checked before the sizes are cast to signed and before the decoder allocates its frames from
    // them.
    if (!IsPictureSizeAllowed(mInfo.frame_width, mInfo.frame_height))
        return kTooLarge;
    mFrameWidth = static_cast<std::int32_t>(mInfo.frame_width);
    mFrameHeight = static_cast<std::int32_t>(mInfo.frame_height);
    mPicX = static_cast<std::int32_t>(mInfo.pic_x);
    mPicY = static_cast<std::int32_t>(mInfo.pic_y);
    mPicWidth = static_cast<std::int32_t>(mInfo.pic_width);
    mPicHeight = static_cast<std::int32_t>(mInfo.pic_height);
    mFpsNumerator = mInfo.fps_numerator;
    mFpsDenominator = mInfo.fps_denominator;
    mDecoder = th_decode_alloc(&mInfo, mSetup);
    if (mDecoder == nullptr)
        return kBadHeader;
    // Level 0 turns libtheora's post-processing filters off.
    mPostProcessing = 0;
    th_decode_ctl(mDecoder, TH_DECCTL_SET_PPLEVEL, &mPostProcessing, sizeof mPostProcessing);
    return kReady;
}

// A quit and the end of the file look alike to the callers; Open asks about the quit again to tell
// them apart.
bool OggTheoraStream::ReadChunk()
{
    // The headers may be sought through a long file of other tracks or none: a quit asked reads
    // no further.
    if (vorn::thread::LoadStopRequested())
        return false;
    char* buffer = ogg_sync_buffer(&mSync, kChunkSize);
    std::size_t count = PakRead(buffer, 1, kChunkSize, mFile);
    ogg_sync_wrote(&mSync, static_cast<long>(count));
    return count > 0;
}

// Points into mStreams, so it holds only until that vector changes.
ogg_stream_state* OggTheoraStream::Track()
{
    return mTrack < 0 ? nullptr : &mStreams[static_cast<std::size_t>(mTrack)];
}

void OggTheoraStream::RoutePage(ogg_page& page)
{
    int serial = ogg_page_serialno(&page);
    for (ogg_stream_state& state : mStreams) {
        if (state.serialno == serial) {
            ogg_stream_pagein(&state, &page);
            return;
        }
    }
}

int OggTheoraStream::ReadHeaders()
{
    ogg_page page;
    int headers = 0;
    // The beginning-of-stream pages come first, one per track; the first track whose first packet
    // is a Theora header is the video.
    for (bool inBos = true; inBos;) {
        if (!ReadChunk())
            return mTrack < 0 ? kNoVideo : kEndInHeaders;
        while (inBos && ogg_sync_pageout(&mSync, &page) > 0) {
            // The first page without the beginning mark ends the search for tracks. It may already
            // carry the video's next header, so it is routed, not dropped.
            if (!ogg_page_bos(&page)) {
                RoutePage(page);
                inBos = false;
                break;
            }
            ogg_stream_state state;
            ogg_stream_init(&state, ogg_page_serialno(&page));
            ogg_stream_pagein(&state, &page);
            ogg_packet packet;
            if (mTrack < 0 && ogg_stream_packetout(&state, &packet) == 1
                && th_decode_headerin(&mInfo, &mComment, &mSetup, &packet) > 0) {
                // The copy in the vector takes over the buffers that libogg allocated for the
                // local state, which therefore must not be cleared here.
                mStreams.push_back(state);
                mTrack = static_cast<int>(mStreams.size()) - 1;
                headers = 1;
            } else {
                ogg_stream_clear(&state);
            }
        }
    }
    if (mTrack < 0)
        return kNoVideo;

    // Theora has three header packets: identification, comment and setup. The first was counted
    // above.
    while (headers < 3) {
        ogg_packet packet;
        int taken = ogg_stream_packetout(Track(), &packet);
        if (taken < 0)
            return kBrokenHeaders;
        if (taken > 0) {
            if (th_decode_headerin(&mInfo, &mComment, &mSetup, &packet) <= 0)
                return kBadHeader;
            ++headers;
            continue;
        }
        // A negative result means that bytes were skipped to find a page; the loop just tries
        // again, and reads on only at 0.
        int paged = ogg_sync_pageout(&mSync, &page);
        if (paged > 0)
            RoutePage(page);
        else if (paged == 0 && !ReadChunk())
            return kEndInHeaders;
    }
    return kReady;
}

// The packet's data belongs to the track's state and must be used before the next call.
bool OggTheoraStream::NextPacket(ogg_packet& packet)
{
    for (;;) {
        int taken = ogg_stream_packetout(Track(), &packet);
        if (taken > 0)
            return true;
        if (taken < 0)
            continue; // a gap in the track: go on after it
        ogg_page page;
        int paged = ogg_sync_pageout(&mSync, &page);
        if (paged > 0)
            RoutePage(page);
        else if (paged == 0 && !ReadChunk())
            return false;
    }
}

bool OggTheoraStream::Advance(std::int64_t elapsedMs)
{
    if (mDecoder == nullptr)
        return false;
    // At 25 frames a second, with 40 ms left and 100 ms elapsed, two frames are decoded and 20 ms
    // of the second remain. With nothing left to show, an elapsed time of 0 still decodes one
    // frame.
    while (elapsedMs >= mStepRemaining) {
        elapsedMs -= mStepRemaining;
        mStepRemaining = 0;
        ogg_packet packet;
        if (!NextPacket(packet))
            return false;
        // Only the last packet completed on a page carries a position; the others have -1 and the
        // decoder counts on by itself.
        if (packet.granulepos >= 0)
            th_decode_ctl(mDecoder, TH_DECCTL_SET_GRANPOS, &packet.granulepos, sizeof packet.granulepos);
        ogg_int64_t granule = 0;
        int decoded = th_decode_packetin(mDecoder, &packet, &granule);
        if (decoded == 0) {
            ++mDecoded;
            mHasFrame = true;
            std::int64_t index = th_granule_frame(mDecoder, granule);
            // The step covers all indices since the last new frame: at 25 frames a second, going
            // from 7 to 9 over a duplicate gives 80 ms. Multiplying first keeps the precision; 30
            // frames a second gives 33 ms.
            mStepRemaining = (index - mLastFrameIndex) * 1000 * mFpsDenominator / mFpsNumerator;
            mLastFrameIndex = index;
        } else if (decoded == TH_DUPFRAME) {
            // A duplicate sets no step, so the loop goes straight on to the next packet.
            ++mDropped;
        }
    }
    mStepRemaining -= elapsedMs;
    return true;
}

// Decoder and setup are kept. The header packets come by again, but the decoder rejects them as
// not being frames and Advance passes over them. The old picture stays until Advance decodes
// another.
void OggTheoraStream::Rewind()
{
    if (mFile == nullptr || mDecoder == nullptr || mFramesShown < 2)
        return;
    PakSeek(mFile, 0, SEEK_SET);
    ogg_stream_reset(Track());
    ogg_sync_reset(&mSync);
    mLastFrameIndex = -1;
    mStepRemaining = 0;
    ogg_int64_t start = 0;
    th_decode_ctl(mDecoder, TH_DECCTL_SET_GRANPOS, &start, sizeof start);
}

void OggTheoraStream::GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image*)
{
    // The visible picture, not the coded frame, whose sides are multiples of 16: a height of 1080
    // is coded as 1088.
    info.width = mPicWidth;
    info.height = mPicHeight;
    info.format = Quodle::Image::PFxRGB;
    info.byteSize = static_cast<std::uint32_t>(mPicWidth * mPicHeight * 4 + 1032);
}

bool OggTheoraStream::Read(Quodle::Image* image, void* bits, unsigned)
{
    // A read without a new frame (a texture restored after a device reset, say) gets the current
    // one: only a stream that has never decoded a frame has nothing to give.
    if (!mHasFrame || image->mWidth != mPicWidth || image->mHeight != mPicHeight)
        return false;
    // OnEvent unsubscribes once a frame waits, so each read has to start the decoding again.
    if (!IsConnected())
        Zeth::Generator<vorn::AppLoopN<1>>::Instance().Subscribe(this, 0);
    // With 3 frames decoded since the last read, mFramesShown grows by 3 and mFramesSkipped by 2.
    // Clearing mDecoded lets a repeated read return the same picture without counting it twice.
    if (mDecoded > 0) {
        mFramesShown += mDecoded;
        mFramesSkipped += mDecoded - 1;
        mDuplicates += mDropped;
        ++mReads;
        mDecoded = mDropped = 0;
    }

    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(mDecoder, planes) != 0)
        return false;
    std::size_t pitch = static_cast<std::size_t>(mPicWidth) * 4;
    std::memset(bits, 0xFF, pitch * static_cast<std::size_t>(mPicHeight));
    // Each chroma sample covers two luma columns and rows, so the luma start is rounded down to
    // match: for mPicX 5, luma starts at 4 and chroma at 2, which covers columns 4 and 5.
    int lumaX = mPicX & ~1;
    int lumaY = mPicY & ~1;
    YUVPlanes source {
        planes[0].data + lumaY * planes[0].stride + lumaX,
        planes[0].stride,
        planes[1].data + mPicY / 2 * planes[1].stride + mPicX / 2,
        planes[1].stride,
        planes[2].data + mPicY / 2 * planes[2].stride + mPicX / 2,
        planes[2].stride,
    };
    BlitTarget target { static_cast<std::uint8_t*>(bits), static_cast<int>(pitch), mPicWidth, mPicHeight };
    BlitCvsYUV420toARGB(target, source, (image->mFlags & kGreyVideo) != 0);
    return true;
}

void OggTheoraStream::Finish(Quodle::Image* image)
{
    image->SetAnim(&mAnima);
}

void OggTheoraStream::OnEvent(vorn::AppLoopN<1>& event)
{
    // A paused video still decodes until its first frame has been read, so that it has a picture
    // to show.
    if (!mPlaying && mFramesShown > 0)
        return;
    if (event.flags & vorn::AppLoopN<1>::kActive)
        mMoreFrames = Advance(event.elapsedMs);
    // A waiting frame stops the decoding until Read takes it, so a video nobody reads does not run
    // on.
    if (mDecoded > 0)
        DisconnectAll();
}

void OggTheoraStream::Anima::AttachTo(Quodle::Image* image)
{
    // Decodes the first frame at once: Read refuses a stream without one, and it is Read that
    // subscribes to the event.
    mOwner->mMoreFrames = mOwner->Advance(0);
    image->mAnim = this;
}

void OggTheoraStream::Anima::SetInfo(const Quodle::Image::AnimInfo& info)
{
    mMode = info.mode;
    mMsPerFrame = info.msPerFrame;
}

void OggTheoraStream::Anima::GetFrame(Quodle::Image::Frame& frame, const Quodle::Image* image, std::uint32_t)
{
    frame = Quodle::Image::Frame();
    if (mOwner->mDecoded > 0) {
        // The texture manager uploads the new frame at the next draw.
        const_cast<Quodle::Image*>(image)->mFlags |= Quodle::Image::kBitsChanged;
    }
    bool loops = mMode == Quodle::Image::AnimInfo::kLoop || mMode == Quodle::Image::AnimInfo::kRepeat;
    // At the end of a looping video. Setting mMoreFrames first keeps the next call from rewinding
    // again before Advance has run.
    if (!mOwner->mMoreFrames && mOwner->mFramesShown >= 2 && loops) {
        mOwner->mMoreFrames = true;
        mOwner->Rewind();
    }
}

// Returns whether the video now plays, the opposite of the argument.
bool OggTheoraStream::Anima::SetPaused(bool paused)
{
    mOwner->mPlaying = !paused;
    return mOwner->mPlaying;
}

// Does nothing before two frames have been shown, and does not resume a paused video.
void OggTheoraStream::Anima::Restart()
{
    mOwner->Rewind();
}

bool OggTheoraStream::Anima::IsPlaying()
{
    return mOwner->mPlaying;
}

} // namespace ImageLib

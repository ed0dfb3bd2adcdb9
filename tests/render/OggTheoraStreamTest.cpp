#include "vorn/_quodle/image/OggTheoraStream.h"
#include "vorn/_quodle/image/BlitCvsYUV420toARGB.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/core/Generator.h"

#include "render/ImageFixtures.h"
#include "support/AskedLoadStop.h"
#include "support/MessageBoxRecorder.h"

#include <theora/theoraenc.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using ImageLib::OggTheoraStream;
using Quodle::Image;

constexpr int kSize = 32;

// The grey of frame i: its luma through the studio-range conversion.
int LumaOf(int frame)
{
    return 40 + 40 * frame;
}
int GreyOf(int frame)
{
    return (298 * (LumaOf(frame) - 16) + 128) >> 8;
}

void AppendPages(ogg_stream_state& stream, std::string& out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    }
}

// A second track that the video stream must read past: one page of it comes with every frame.
struct OtherTrack {
    OtherTrack() { ogg_stream_init(&stream, 99); }
    ~OtherTrack() { ogg_stream_clear(&stream); }

    void Emit(std::string& out, bool first)
    {
        unsigned char bytes[24] = { 'n', 'o', 't', ' ', 'v', 'i', 'd', 'e', 'o' };
        ogg_packet packet {};
        packet.packet = bytes;
        packet.bytes = sizeof bytes;
        packet.b_o_s = first ? 1 : 0;
        packet.packetno = number++;
        packet.granulepos = number;
        ogg_stream_packetin(&stream, &packet);
        AppendPages(stream, out, true);
    }

    ogg_stream_state stream;
    ogg_int64_t number = 0;
};

// A clip of grey frames, each lighter than the one before above a white lower half, with another
// track beside it.
std::string EncodeClip(int frames, int fps)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = kSize;
    info.frame_height = kSize;
    info.pic_width = kSize;
    info.pic_height = kSize;
    info.fps_numerator = static_cast<ogg_uint32_t>(fps);
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = 48;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    EXPECT_NE(encoder, nullptr);

    std::string out;
    OtherTrack other;
    ogg_stream_state video;
    ogg_stream_init(&video, 1234);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    // The first header alone on the first page, then the other track's first page.
    EXPECT_GT(th_encode_flushheader(encoder, &comment, &packet), 0);
    ogg_stream_packetin(&video, &packet);
    AppendPages(video, out, true);
    other.Emit(out, true);
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
        ogg_stream_packetin(&video, &packet);
    AppendPages(video, out, true);

    std::vector<unsigned char> luma(kSize * kSize);
    std::vector<unsigned char> chroma(kSize * kSize / 4, 128);
    for (int frame = 0; frame < frames; ++frame) {
        std::memset(luma.data(), LumaOf(frame), luma.size() / 2);
        std::memset(luma.data() + luma.size() / 2, 235, luma.size() / 2);
        th_ycbcr_buffer planes = {
            { kSize, kSize, kSize, luma.data() },
            { kSize / 2, kSize / 2, kSize / 2, chroma.data() },
            { kSize / 2, kSize / 2, kSize / 2, chroma.data() },
        };
        EXPECT_EQ(th_encode_ycbcr_in(encoder, planes), 0);
        while (th_encode_packetout(encoder, frame == frames - 1, &packet) > 0)
            ogg_stream_packetin(&video, &packet);
        AppendPages(video, out, true);
        other.Emit(out, false);
    }
    th_comment_clear(&comment);
    ogg_stream_clear(&video);
    th_encode_free(encoder);
    return out;
}

void Tick(std::uint32_t ms)
{
    Zeth::RaiseEvent(vorn::AppLoopN<1> { vorn::AppLoopN<1>::kActive, ms / 1000.0f, ms });
}

class TheoraClip : public render_test::ImageFilesTest {
protected:
    void SetUp() override
    {
        ImageFilesTest::SetUp();
        Write("clip.ogv", EncodeClip(5, 25));
        Mount();
        mImage = Image::Get("clip");
        ASSERT_NE(mImage, nullptr);
        mStream = static_cast<OggTheoraStream*>(mImage->mSource.get());
    }
    // The video closes its file through the mounted file system.
    void TearDown() override
    {
        mImage.reset();
        ImageFilesTest::TearDown();
    }

    // What the texture manager does: upload the pixels when the image says they changed.
    int Draw()
    {
        Image::Frame frame;
        mImage->mAnim->GetFrame(frame, mImage.get(), 0);
        if (mImage->mFlags & Image::kBitsChanged) {
            mImage->mFlags &= ~Image::kBitsChanged;
            mShownGrey = ReadGrey();
        }
        return mShownGrey;
    }

    // The grey of the image's upper half (the red channel of its first pixel).
    int ReadGrey()
    {
        Image::LockHolder holder;
        if (!mImage->LockBits(holder, 0))
            return -1;
        std::uint32_t first = holder.bits[0];
        std::uint32_t last = holder.bits[kSize * kSize - 1];
        mImage->UnlockBits(holder);
        EXPECT_EQ(first >> 24, 0xFFu);
        EXPECT_GE(last >> 16 & 0xFF, 247u); // upright: the white half is below
        return static_cast<int>(first >> 16 & 0xFF);
    }

    // Which frame a grey belongs to (-1 for none).
    static int FrameOf(int grey)
    {
        for (int frame = 0; frame < 5; ++frame) {
            if (std::abs(grey - GreyOf(frame)) <= 8)
                return frame;
        }
        return -1;
    }

    boost::intrusive_ptr<Image> mImage;
    OggTheoraStream* mStream = nullptr;
    int mShownGrey = -1;
};

TEST_F(TheoraClip, OpensAsAnAnimatedImageShowingItsFirstFrame)
{
    EXPECT_EQ(mImage->mWidth, kSize);
    EXPECT_EQ(mImage->mHeight, kSize);
    EXPECT_EQ(mImage->mFormat, Image::PFxRGB);
    ASSERT_NE(mImage->mAnim, nullptr);
    EXPECT_TRUE(mImage->mAnim->IsPlaying());
    EXPECT_EQ(FrameOf(ReadGrey()), 0);
    EXPECT_EQ(mStream->FramesShown(), 1u);
}

// At 25 frames per second each frame lasts 40 ms; time left over carries into the next advance.
TEST_F(TheoraClip, AdvancesByItsFrameClock)
{
    ReadGrey();
    EXPECT_TRUE(mStream->Advance(100)); // frames 1 and 2; 20 ms of frame 2 left
    EXPECT_EQ(FrameOf(ReadGrey()), 2);
    EXPECT_EQ(mStream->FramesShown(), 3u);
    EXPECT_EQ(mStream->FramesSkipped(), 1u);

    EXPECT_TRUE(mStream->Advance(19));
    EXPECT_EQ(mStream->Reads(), 2u);
    EXPECT_EQ(FrameOf(ReadGrey()), 2); // nothing new: the current frame again
    EXPECT_EQ(mStream->Reads(), 2u);
    EXPECT_TRUE(mStream->Advance(1));
    EXPECT_EQ(FrameOf(ReadGrey()), 3);
}

// The per-frame event advances a video only while it is shown: each read subscribes it until the
// next frame is decoded.
TEST_F(TheoraClip, FrameEventsAdvanceOnlyAShownVideo)
{
    Tick(40);
    EXPECT_EQ(FrameOf(Draw()), 0); // never read before: it did not advance
    Tick(40);
    EXPECT_EQ(FrameOf(Draw()), 1);
    Tick(40);
    Tick(40); // no read since the last new frame: not delivered
    EXPECT_EQ(FrameOf(Draw()), 2);
    Tick(40);
    EXPECT_EQ(FrameOf(Draw()), 3);

    // Ticks of an inactive application carry no time.
    Zeth::RaiseEvent(vorn::AppLoopN<1> { 0, 0.04f, 40 });
    EXPECT_EQ(FrameOf(Draw()), 3);
}

TEST_F(TheoraClip, LoopModesStartAgainAndOtherModesStopAtTheEnd)
{
    struct Case {
        std::int32_t mode;
        std::vector<int> frames; // as shown, each once
    };
    for (const Case& c : { Case { Image::AnimInfo::kLoop, { 0, 1, 2, 3, 4, 0, 1, 2, 3 } },
             Case { Image::AnimInfo::kRepeat, { 0, 1, 2, 3, 4, 0, 1, 2, 3 } },
             Case { Image::AnimInfo::kOnce, { 0, 1, 2, 3, 4 } } }) {
        SCOPED_TRACE(c.mode);
        mStream->Rewind();
        mStream->Advance(0);
        mImage->mAnim->SetInfo({ c.mode, -1 });
        std::vector<int> shown { FrameOf(Draw()) };
        for (int tick = 0; tick < 16; ++tick) {
            Tick(20);
            int frame = FrameOf(Draw());
            if (frame != shown.back())
                shown.push_back(frame);
        }
        EXPECT_EQ(shown, c.frames);
    }
}

TEST_F(TheoraClip, PausedVideosHoldTheirFrameAndStillHandItOut)
{
    ReadGrey();
    Tick(40);
    EXPECT_EQ(FrameOf(Draw()), 1);
    EXPECT_FALSE(mImage->mAnim->SetPaused(true));
    EXPECT_FALSE(mImage->mAnim->IsPlaying());
    for (int i = 0; i < 5; ++i)
        Tick(40);
    EXPECT_EQ(FrameOf(Draw()), 1);
    // A texture rebuilt after a device reset reads again without a new frame.
    EXPECT_EQ(FrameOf(ReadGrey()), 1);

    mImage->mAnim->SetPaused(false);
    Tick(40);
    EXPECT_EQ(FrameOf(Draw()), 2);
}

TEST_F(TheoraClip, RestartGoesBackToTheFirstFrame)
{
    ReadGrey();
    mStream->Advance(120);
    EXPECT_EQ(FrameOf(ReadGrey()), 3);
    mImage->mAnim->Restart();
    mStream->Advance(0);
    EXPECT_EQ(FrameOf(ReadGrey()), 0);
}

class TheoraFiles : public render_test::ImageFilesTest { };

TEST_F(TheoraFiles, FilesWithoutAVideoTrackAreRefused)
{
    std::string otherOnly;
    OtherTrack other;
    other.Emit(otherOnly, true);
    other.Emit(otherOnly, false);
    std::string clip = EncodeClip(2, 10);
    Write("audio.ogv", otherOnly);
    Write("empty.ogv", "");
    Write("cut.ogv", clip.substr(0, 200));
    Mount();

    struct Case {
        const char* name;
        int code;
    };
    for (const Case& c :
        { Case { "audio.ogv", OggTheoraStream::kNoVideo }, Case { "empty.ogv", OggTheoraStream::kNoVideo },
            Case { "cut.ogv", OggTheoraStream::kEndInHeaders } }) {
        SCOPED_TRACE(c.name);
        boost::intrusive_ptr<OggTheoraStream> stream(new OggTheoraStream);
        PakFileHandle* file = PakOpen(vorn::Path(c.name), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(stream->Init(file), c.code);
        EXPECT_FALSE(stream->Advance(40));
    }
    EXPECT_EQ(Image::Get("audio"), nullptr);
    EXPECT_EQ(Image::Get("empty"), nullptr);
}

// A quit asked ends the search for a video's headers: the clip opens no stream; once loads may run
// again it opens.
TEST_F(TheoraFiles, AQuitAskedStopsReadingTheHeaders)
{
    Write("clip.ogv", EncodeClip(2, 10));
    Mount();
    const auto init = [] {
        boost::intrusive_ptr<OggTheoraStream> stream(new OggTheoraStream);
        return stream->Init(PakOpen(vorn::Path("clip.ogv"), "rb"));
    };
    {
        testing_support::AskedLoadStop stop;
        EXPECT_NE(init(), OggTheoraStream::kReady);
        EXPECT_EQ(
            OggTheoraStream::Open(PakOpen(vorn::Path("clip.ogv"), "rb"), vorn::Path("clip.ogv")), nullptr);
    }
    EXPECT_EQ(init(), OggTheoraStream::kReady);
}

struct Yuv {
    std::uint8_t y;
    std::uint8_t cb;
    std::uint8_t cr;
};

std::uint32_t Convert(Yuv yuv, bool grey = false)
{
    std::uint8_t luma[4] = { yuv.y, yuv.y, yuv.y, yuv.y };
    std::uint32_t pixels[4] = { 0x12000000u, 0x34000000u, 0x56000000u, 0x78000000u };
    ImageLib::BlitCvsYUV420toARGB(
        { reinterpret_cast<std::uint8_t*>(pixels), 8, 2, 2 }, { luma, 2, &yuv.cb, 1, &yuv.cr, 1 }, grey);
    EXPECT_EQ(pixels[3] >> 24, 0x78u); // alpha is left as it was
    EXPECT_EQ(pixels[3] & 0xFFFFFF, pixels[0] & 0xFFFFFF);
    return pixels[0] & 0xFFFFFF;
}

TEST(YuvConversion, StudioRangeCoefficientsClampToBytes)
{
    EXPECT_EQ(Convert({ 16, 128, 128 }), 0x000000u);
    EXPECT_EQ(Convert({ 235, 128, 128 }), 0xFFFFFFu);
    EXPECT_EQ(Convert({ 255, 128, 255 }) >> 16, 0xFFu);
    EXPECT_EQ(Convert({ 0, 0, 0 }), 0x008700u); // G = (298 * -16 + 128 + 12800 + 26624) >> 8
    EXPECT_EQ(Convert({ 255, 255, 0 }), 0x4AFFFFu);
    EXPECT_EQ(Convert({ 81, 90, 240 }), 0xFF0000u); // a studio-range red
    EXPECT_EQ(Convert({ 100, 10, 250 }, true), 0x646464u); // grey ignores chroma
}

TEST(YuvConversion, OddSizesLeaveTheirLastColumnOrRowAndReport)
{
    testing_support::MessageBoxRecorder boxes;
    std::vector<std::uint8_t> luma(5 * 4, 235);
    std::vector<std::uint8_t> chroma(3 * 2, 128);
    std::vector<std::uint32_t> pixels(5 * 4, 0xFF000000u);
    ImageLib::BlitCvsYUV420toARGB({ reinterpret_cast<std::uint8_t*>(pixels.data()), 20, 5, 4 },
        { luma.data(), 5, chroma.data(), 3, chroma.data(), 3 }, false);
    EXPECT_EQ(boxes.boxes().size(), 1u); // the first row pair; the box's OK silences the site
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixels[y * 5 + x], x < 4 ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }

    boxes.clear();
    std::vector<std::uint32_t> rows(4 * 3, 0xFF000000u);
    ImageLib::BlitCvsYUV420toARGB({ reinterpret_cast<std::uint8_t*>(rows.data()), 16, 4, 3 },
        { luma.data(), 4, chroma.data(), 2, chroma.data(), 2 }, false);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(rows[4 * 2], 0xFF000000u);
    EXPECT_EQ(rows[4 * 1 + 3], 0xFFFFFFFFu);
}

} // namespace

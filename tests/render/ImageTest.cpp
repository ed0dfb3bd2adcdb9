/*
 * Checks images from their geometry to their release: pitch, cels, animation on a settable clock,
 * listeners, pixel locking and prefetching, the byte counter and in-memory images. LoadFromStream
 * takes size and format from a stub stream's GetInfo, and LockBits or Prefetch later calls Read
 * for the pixels, so the read counts show when decoding happens. Global listeners, the list of
 * live images and the byte counter are process-wide, so tests detach what they attach and compare
 * against a starting value or their own images.
 */
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/image/MemoryImage.h"

#include "support/MessageBoxRecorder.h"
#include "support/TestClock.h"

#include "compat/win32/WinTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Quodle::Image;
using Quodle::MemoryImage;

// A source whose read writes a fixed pixel value, or fails.
class FakeStream : public Image::Stream {
public:
    FakeStream(int width, int height, bool reads)
        : mWidth(width)
        , mHeight(height)
        , mReads(reads)
    {
    }
    void GetInfo(Image::StreamInfo& info, Image*) override
    {
        // The 100 is the byte count that MemoryBytes charges while an image holds this source,
        // whatever the picture really needs (24 bytes for 3 x 2).
        info = { mWidth, mHeight, Image::PFxRGBA, 100 };
    }
    bool Read(Image*, void* bits, unsigned) override
    {
        ++reads;
        if (!mReads)
            return false;
        // Rows are written without padding, so bits must hold width x height words. Pixel i is the
        // base plus i: pixel 5 is 0xFF102035.
        auto* pixels = static_cast<std::uint32_t*>(bits);
        for (int i = 0; i < mWidth * mHeight; ++i)
            pixels[i] = 0xFF102030u + static_cast<std::uint32_t>(i);
        return true;
    }
    void Finish(Image*) override { ++finished; }

    int finished = 0;
    std::atomic<int> reads { 0 };

private:
    int mWidth;
    int mHeight;
    bool mReads;
};

TEST(ImageFormat, PitchRoundsRowsUpToWholeWords)
{
    struct Case {
        unsigned format;
        int width;
        std::uint32_t pitch;
    };
    // Format 2 at width 10 takes 10 x 3 = 30 bytes, rounded up to 32; format 5 at width 3 takes 6,
    // rounded to 8. The 8 added in the last case lies outside the format bits, so format 6 still
    // gives 2 x 4 = 8.
    for (const Case& c : { Case { 2, 10, 32 }, Case { 3, 10, 32 }, Case { 6, 3, 12 }, Case { 7, 1, 4 },
             Case { 1, 5, 8 }, Case { 4, 4, 4 }, Case { 5, 3, 8 }, Case { 0, 9, 0 }, Case { 6 | 8, 2, 8 } })
        EXPECT_EQ(Image::Pitch(c.width, c.format), c.pitch) << "format " << c.format << " width " << c.width;
}

TEST(ImageCels, CelRectanglesFollowTheGridAndItsBorder)
{
    boost::intrusive_ptr<Image> image(new Image);
    image->SetSize(128, 64, Image::PFxRGBA);
    EXPECT_EQ(image->GetCelRect(3), (Quodle::TRect<int> { 0, 0, 128, 64 }));

    image->mRows = 2;
    image->mCols = 4;
    EXPECT_EQ(image->GetCelRect(0), (Quodle::TRect<int> { 0, 0, 32, 32 }));
    // Cels count along a row first: with 4 columns, cel 5 is column 1 of row 1, so it starts at
    // 32, 32. A rectangle holds position, then size.
    EXPECT_EQ(image->GetCelRect(5), (Quodle::TRect<int> { 32, 32, 32, 32 }));
    EXPECT_EQ(image->GetCelRect(3), (Quodle::TRect<int> { 96, 0, 32, 32 }));

    // The border takes one pixel off each side: cel 5 starts at 33 instead of 32 and is 30 wide
    // instead of 32.
    image->mFlags |= Image::kCelBorder;
    EXPECT_EQ(image->GetCelRect(5), (Quodle::TRect<int> { 33, 33, 30, 30 }));
}

class FrameAnimation : public testing::Test {
protected:
    FrameAnimation()
        : mImage(new Image)
    {
        mImage->SetSize(64, 16, Image::PFxRGBA);
        mImage->mCols = 4;
    }

    // Sets the clock and returns the cel the animation picks for that time; SetAnim must have come
    // first. nextCel and weight start at 7 so that a GetFrame that left them alone would fail the
    // checks for 0.
    int CelAt(DWORD now)
    {
        mClock.Set(now);
        Image::Frame frame;
        frame.nextCel = frame.weight = 7;
        mImage->mAnim->GetFrame(frame, mImage.get(), timeGetTime());
        EXPECT_EQ(frame.nextCel, 0);
        EXPECT_EQ(frame.weight, 0);
        return frame.cel;
    }

    testing_support::TestClock mClock;
    boost::intrusive_ptr<Image> mImage;
};

TEST_F(FrameAnimation, NoneMakesNoAnimation)
{
    EXPECT_EQ(Image::Anim::Create({ Image::AnimInfo::kNone, 50 }), nullptr);
}

// "loop" of the resource manifest (3) loops like mode 2 instead of showing its first cel only.
TEST_F(FrameAnimation, LoopsWrapAndMoveTheirStart)
{
    for (std::int32_t mode : { Image::AnimInfo::kLoop, Image::AnimInfo::kRepeat }) {
        SCOPED_TRACE(mode);
        // A delay of -1 falls back to 100 ms per cel, so a round of four cels lasts 400 ms. Each
        // mode gets a new animation without a start time, which lets the clock go back to 1000.
        mImage->SetAnim(Image::Anim::Create({ mode, -1 }));
        EXPECT_EQ(CelAt(1000), 0); // starts the clock
        EXPECT_EQ(CelAt(1250), 2);
        EXPECT_EQ(CelAt(1410), 0); // past 400 ms: the start moves to 1400
        EXPECT_EQ(CelAt(1699), 2);
        EXPECT_EQ(CelAt(1799), 3);
    }
}

TEST_F(FrameAnimation, OnceStopsOnTheLastCel)
{
    mImage->SetAnim(Image::Anim::Create({ Image::AnimInfo::kOnce, 50 }));
    EXPECT_EQ(CelAt(0), 0);
    EXPECT_EQ(CelAt(120), 2);
    // 200 / 50 would be cel 4, one past the end, so cel 3 stays.
    EXPECT_EQ(CelAt(200), 3);
    EXPECT_EQ(CelAt(100000), 3);
    EXPECT_EQ(CelAt(210), 3); // once finished, always the last
}

TEST_F(FrameAnimation, PausedShowsTheFirstCel)
{
    mImage->SetAnim(Image::Anim::Create({ Image::AnimInfo::kLoop, 50 }));
    EXPECT_EQ(CelAt(0), 0);
    EXPECT_FALSE(mImage->mAnim->SetPaused(true));
    EXPECT_FALSE(mImage->mAnim->IsPlaying());
    EXPECT_EQ(CelAt(120), 0);
    // Pausing does not move the start: at 120 ms the resumed animation shows cel 120 / 50 = 2, as
    // if it had run on.
    mImage->mAnim->SetPaused(false);
    EXPECT_EQ(CelAt(120), 2);
}

TEST_F(FrameAnimation, EachImageRunsItsOwnCopy)
{
    boost::intrusive_ptr<Image::Anim> shared = Image::Anim::Create({ Image::AnimInfo::kLoop, 100 });
    mImage->SetAnim(shared);
    boost::intrusive_ptr<Image> other(new Image);
    other->SetSize(64, 16, Image::PFxRGBA);
    other->mCols = 4;
    other->SetAnim(shared);
    ASSERT_NE(mImage->mAnim, shared);
    ASSERT_NE(other->mAnim, mImage->mAnim);

    EXPECT_EQ(CelAt(0), 0);
    Image::Frame frame;
    // SetAnim stored a copy, so each image has its own start, set by its first GetFrame. This one
    // starts at 200 and is at cel 1 by 300; the fixture's image started at 0 and is at cel 3.
    other->mAnim->GetFrame(frame, other.get(), 200); // starts later
    other->mAnim->GetFrame(frame, other.get(), 300);
    EXPECT_EQ(frame.cel, 1);
    EXPECT_EQ(CelAt(300), 3);
}

class RecordingListener : public Quodle::ImageListener {
public:
    // Keeps a reference to log, so the log must outlive the listener: tests declare it first.
    explicit RecordingListener(std::string name, std::vector<std::string>& log)
        : mName(std::move(name))
        , mLog(log)
    {
    }
    void OnCreated(Image*) override { Record("created"); }
    void OnChanged(Image*) override { Record("changed"); }
    void OnDestroyed(Image*) override { Record("destroyed"); }
    void OnInvalidated(Image*) override
    {
        Record("invalidated");
        if (detachOnInvalidate != nullptr)
            detachOnInvalidate->Detach();
    }

    vorn::ListenerBase* detachOnInvalidate = nullptr;

private:
    void Record(const char* what) { mLog.push_back(mName + " " + what); }

    std::string mName;
    std::vector<std::string>& mLog;
};

TEST(ImageListeners, GlobalAndOwnListenersHearInTheirOrder)
{
    std::vector<std::string> log;
    RecordingListener global("global", log);
    RecordingListener own("own", log);
    Image::AttachGlobalListener(global);

    boost::intrusive_ptr<Image> image(new Image);
    own.Attach(*image);
    image->Invalidate();
    image->NotifyChanged();
    image.reset();
    // A local listener must not stay attached past its test; detaching here also keeps the next
    // image's creation out of the log.
    Image::DetachGlobalListener(global);
    boost::intrusive_ptr<Image> unheard(new Image);

    // Where both hear an event the global listener goes first; NotifyChanged reaches the image's
    // own listener alone.
    EXPECT_EQ(log,
        (std::vector<std::string> { "global created", "global invalidated", "own invalidated", "own changed",
            "global destroyed", "own destroyed" }));
    EXPECT_FALSE(own.IsAttached());
}

TEST(ImageList, ForEachMeetsEveryLiveImageInTheOrderMade)
{
    boost::intrusive_ptr<Image> a(new Image);
    boost::intrusive_ptr<Image> b(new Image);
    boost::intrusive_ptr<Image> c(new Image);
    const auto ours = [&] {
        std::vector<Image*> met;
        Image::ForEach([&](Image& image) {
            // Other images may be live in the process, so just these three are collected. After
            // b.reset() its null pointer matches none.
            if (&image == a.get() || &image == b.get() || &image == c.get())
                met.push_back(&image);
        });
        return met;
    };
    EXPECT_EQ(ours(), (std::vector<Image*> { a.get(), b.get(), c.get() }));
    b.reset();
    EXPECT_EQ(ours(), (std::vector<Image*> { a.get(), c.get() }));
}

// A listener joins right behind the head: a, then c, then b.
TEST(ImageListeners, ListenersMayDetachThemselvesAndOthersWhileNotified)
{
    std::vector<std::string> log;
    boost::intrusive_ptr<Image> image(new Image);
    RecordingListener a("a", log);
    RecordingListener b("b", log);
    RecordingListener c("c", log);
    a.Attach(*image);
    b.Attach(*image);
    c.Attach(*image);
    // One listener removes itself during its own call, the other removes the next in line: the
    // walk must survive both.
    a.detachOnInvalidate = &a;
    c.detachOnInvalidate = &b;

    image->Invalidate();
    EXPECT_EQ(log, (std::vector<std::string> { "a invalidated", "c invalidated" })); // b left before its turn
    // Only c is left, so one entry is added. It detaches b a second time, which must do no harm.
    image->Invalidate();
    EXPECT_EQ(log.size(), 3u);
    EXPECT_TRUE(c.IsAttached());
    EXPECT_FALSE(a.IsAttached());
    EXPECT_FALSE(b.IsAttached());

    {
        // A listener destroyed while attached leaves its image by itself, so the next Invalidate
        // must not reach it.
        RecordingListener gone("gone", log);
        gone.Attach(*image);
    }
    c.detachOnInvalidate = nullptr;
    image->Invalidate();
    EXPECT_EQ(log.back(), "c invalidated");
    EXPECT_EQ(log.size(), 4u);
}

TEST(ImageBits, LockLendsTheDecodedPixelsAndFailsWhenTheReadFails)
{
    boost::intrusive_ptr<Image> image(new Image);
    Image::LockHolder holder;
    EXPECT_FALSE(image->LockBits(holder, 0)); // no source

    boost::intrusive_ptr<FakeStream> failing(new FakeStream(3, 2, false));
    image->LoadFromStream(failing);
    EXPECT_EQ(failing->finished, 1);
    EXPECT_EQ(image->mWidth, 3);
    EXPECT_FALSE(image->LockBits(holder, 0));
    EXPECT_EQ(holder.bits, nullptr);
    EXPECT_EQ(image->mLockHolder, nullptr);

    image->LoadFromStream(new FakeStream(3, 2, true));
    ASSERT_TRUE(image->LockBits(holder, 0));
    EXPECT_EQ(image->mLockHolder, &holder);
    // The holder's pitch counts pixels, unlike Image::Pitch, which counts bytes (12 for this row).
    EXPECT_EQ(holder.pitch, 3);
    EXPECT_EQ(holder.bits[5], 0xFF102035u);
    image->UnlockBits(holder);
    EXPECT_EQ(holder.bits, nullptr);
    EXPECT_EQ(image->mLockHolder, nullptr);
}

// A location's pictures are decoded on its loading thread: the images made since a mark (not one
// on its way out), each decoded there once, and the next lock takes the pixels without decoding
// again. A new source drops pixels decoded from the old one.
TEST(ImageBits, PixelsDecodedAheadOnAnotherThreadAreTakenByTheNextLock)
{
    const std::uint64_t mark = Image::CreationMark();
    boost::intrusive_ptr<Image> image(new Image);
    boost::intrusive_ptr<Image>(new Image).reset();
    boost::intrusive_ptr<FakeStream> stream(new FakeStream(3, 2, true));
    image->LoadFromStream(stream);
    // The vector holds references of its own, so the images stay alive while another thread
    // decodes them.
    const std::vector<boost::intrusive_ptr<Image>> made = Image::MadeSince(mark);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], image);

    std::thread([&] { made[0]->Prefetch(); }).join();
    EXPECT_EQ(stream->reads, 1);
    image->Prefetch();
    EXPECT_EQ(stream->reads, 1) << "already waiting";
    Image::LockHolder holder;
    ASSERT_TRUE(image->LockBits(holder, 0));
    EXPECT_EQ(stream->reads, 1) << "taken, not decoded again";
    EXPECT_EQ(holder.pitch, 3);
    EXPECT_EQ(holder.bits[5], 0xFF102035u);
    image->UnlockBits(holder);
    ASSERT_TRUE(image->LockBits(holder, 0));
    EXPECT_EQ(stream->reads, 2) << "taken once";
    image->UnlockBits(holder);

    // Leaves 3 x 2 pixels waiting from the old source; the lock must still bring the new 2 x 2
    // picture.
    image->Prefetch();
    image->LoadFromStream(new FakeStream(2, 2, true));
    ASSERT_TRUE(image->LockBits(holder, 0));
    EXPECT_EQ(holder.pitch, 2);
    EXPECT_EQ(holder.bits[3], 0xFF102033u);
    image->UnlockBits(holder);
}

// A corrupt file's claim: 65536 x 65537 pixels, which wrap to 65536 in 32 bits, so a read would
// write gigabytes past a block sized by the wrapped count.
class HugeStream : public Image::Stream {
public:
    void GetInfo(Image::StreamInfo& info, Image*) override { info = { 65536, 65537, Image::PFxRGBA, 100 }; }
    bool Read(Image*, void*, unsigned) override
    {
        ++reads;
        return false;
    }
    int reads = 0;
};

TEST(ImageBits, LockRefusesASizeWhosePixelsOverflowTheCount)
{
    boost::intrusive_ptr<HugeStream> stream(new HugeStream);
    boost::intrusive_ptr<Image> image(new Image);
    image->LoadFromStream(stream);
    Image::LockHolder holder;
    EXPECT_FALSE(image->LockBits(holder, 0));
    EXPECT_EQ(stream->reads, 0);
    EXPECT_EQ(image->mLockHolder, nullptr);
}

TEST(ImageBits, MemoryCounterFollowsSourcesAndBuffers)
{
    // The counter covers the whole process, so the checks are differences from this value.
    std::int64_t before = Image::MemoryBytes();
    {
        boost::intrusive_ptr<Image> image(new Image);
        image->LoadFromStream(new FakeStream(3, 2, true));
        EXPECT_EQ(Image::MemoryBytes(), before + 100);
        image->LoadFromStream(new FakeStream(3, 2, true)); // the old one's bytes go
        EXPECT_EQ(Image::MemoryBytes(), before + 100);

        boost::intrusive_ptr<MemoryImage> memory(new MemoryImage);
        // 10 pixels of 3 bytes make 30, padded to 32 per row, times 10 rows: 320 bytes. The 5 x 5
        // buffer that replaces it takes 20 x 5 = 100.
        memory->SetSize(10, 10, Image::PFxRGB);
        EXPECT_EQ(Image::MemoryBytes(), before + 100 + 320);
        memory->SetSize(5, 5, Image::PFxRGBA);
        EXPECT_EQ(Image::MemoryBytes(), before + 100 + 100);
        memory.reset();
        EXPECT_EQ(Image::MemoryBytes(), before + 100);
        image->LoadFromStream(nullptr);
        EXPECT_EQ(image->mSource, nullptr);
    }
}

TEST(MemoryImages, BitsCloneAndTheMemoryStream)
{
    boost::intrusive_ptr<MemoryImage> image(new MemoryImage);
    Image::LockHolder holder;
    EXPECT_FALSE(image->LockBits(holder, 0));

    image->CopyFromStream(new FakeStream(2, 2, true));
    EXPECT_EQ(image->mFormat, Image::PFxRGBA);
    EXPECT_EQ(image->mSource, Quodle::MemoryImageStream::Instance());
    EXPECT_EQ(image->mFlags & Image::kBitsChanged, 0u);
    // The argument says whether the caller only reads: true leaves kBitsChanged alone, false sets
    // it, since the caller may write.
    auto* bits = static_cast<std::uint32_t*>(image->GetBits(true));
    EXPECT_EQ(bits[3], 0xFF102033u);
    EXPECT_EQ(image->mFlags & Image::kBitsChanged, 0u);
    image->GetBits(false);
    EXPECT_NE(image->mFlags & Image::kBitsChanged, 0u);

    ASSERT_TRUE(image->LockBits(holder, 0));
    EXPECT_EQ(holder.bits, bits); // lent, not copied
    image->UnlockBits(holder);

    boost::intrusive_ptr<MemoryImage> clone(image->Clone());
    EXPECT_EQ(clone->mSource, image->mSource);
    EXPECT_NE(clone->mFlags & Image::kBitsChanged, 0u);
    EXPECT_EQ(std::memcmp(clone->GetBits(true), bits, 16), 0);

    // Reading through the shared memory stream copies the buffer.
    std::uint32_t copy[4] = {};
    EXPECT_TRUE(image->mSource->Read(image.get(), copy, Image::PFxRGBA));
    EXPECT_EQ(copy[2], 0xFF102032u);
}

TEST(MemoryImages, ACopyOfASizeWhoseBytesOverflowStaysEmpty)
{
    boost::intrusive_ptr<HugeStream> stream(new HugeStream);
    boost::intrusive_ptr<MemoryImage> image(new MemoryImage);
    image->CopyFromStream(stream, Image::PFxRGBA);
    // 65536 x 65537 pixels of 4 bytes need 17180131328 bytes, which would wrap to 262144 in 32
    // bits. The copy is refused before the read.
    EXPECT_EQ(stream->reads, 0);
    EXPECT_EQ(image->mWidth, 0);
    EXPECT_EQ(image->mHeight, 0);
}

TEST(MemoryImages, MemoryStreamRefusesAnotherFormat)
{
    testing_support::MessageBoxRecorder boxes;
    boost::intrusive_ptr<MemoryImage> image(new MemoryImage);
    image->SetSize(2, 2, Image::PFxRGBA);
    std::uint32_t copy[4] = { 1, 2, 3, 4 };
    // The buffer is PFxRGBA and the stream converts nothing, so asking for PFxRGB reports and
    // fails. The second read has the right format but no target, and adds no box.
    EXPECT_FALSE(Quodle::MemoryImageStream::Instance()->Read(image.get(), copy, Image::PFxRGB));
    EXPECT_FALSE(Quodle::MemoryImageStream::Instance()->Read(image.get(), nullptr, Image::PFxRGBA));
    EXPECT_EQ(copy[0], 1u);
    // The site reports once: its box answers OK at once, which silences it.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("(theFlags&Image::PFxMASK)==theImage->mFormat"), std::string::npos);
}

// The texture manager listens on the main thread only: an image dropped on a loading thread
// waits for the main thread.
TEST(ImageRelease, ImagesReleasedOnAnotherThreadDieOnTheMainThread)
{
    std::vector<std::string> log;
    RecordingListener global("global", log);
    Image::AttachGlobalListener(global);
    boost::intrusive_ptr<Image> image(new Image);
    log.clear();

    // The move gives the thread the last reference, so the count reaches zero there; the image is
    // queued instead of destroyed.
    std::thread loader([held = std::move(image)]() mutable { held.reset(); });
    loader.join();
    EXPECT_TRUE(log.empty());

    std::thread([] { Image::ReleaseQueued(); }).join(); // not the main thread: nothing
    EXPECT_TRUE(log.empty());

    // The queued image is destroyed here, so the global listener must still be attached.
    Image::ReleaseQueued();
    Image::DetachGlobalListener(global);
    EXPECT_EQ(log, (std::vector<std::string> { "global destroyed" }));
}

} // namespace

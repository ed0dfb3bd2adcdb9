/*
 * Works out which cel an image shows at a given time. AttachTo puts a running copy in the image's
 * mAnim, the first GetFrame starts that copy's clock, and later calls derive the cel from the time
 * passed since. The next cel and fade weight stay zero, so cels change without a fade.
 */
#include "vorn/_quodle/image/Image.h"

namespace Quodle {

namespace {

// Steps through the image's cels at a fixed frame time. The description made by Create attaches
// a fresh copy of itself to each image, so images that share a description run on their own
// clocks.
class FpsAnim final : public Image::Anim {
public:
    FpsAnim(std::int32_t mode, std::int32_t msPerFrame)
        : mMode(mode)
        , mMsPerFrame(msPerFrame)
    {
    }

    void AttachTo(Image* image) override { image->mAnim = new FpsAnim(mMode, mMsPerFrame); }

    void GetFrame(Image::Frame& frame, const Image* image, std::uint32_t now) override
    {
        frame = Image::Frame();
        // The first call shows cel 0 and fixes the cel count; later changes to the image's grid
        // are not noticed.
        if (!mStarted) {
            mFrameCount = static_cast<std::uint32_t>(image->mCols * image->mRows);
            mTotal = static_cast<std::uint32_t>(mMsPerFrame) * mFrameCount;
            mStart = now;
            mStarted = true;
            mFinished = false;
            return;
        }
        // A zero frame time gives a zero total, which would divide by zero below.
        if (mTotal == 0 || !mPlaying)
            return;
        // Unsigned, so the difference stays right when the clock wraps between start and now.
        std::uint32_t elapsed = now - mStart;
        switch (mMode) {
        case Image::AnimInfo::kOnce:
            // The flag holds the last cel even after elapsed itself wraps back to a small value.
            if (mFinished || elapsed >= mTotal) {
                mFinished = true;
                frame.cel = static_cast<std::uint8_t>(mFrameCount - 1);
            } else {
                frame.cel = static_cast<std::uint8_t>(elapsed / static_cast<std::uint32_t>(mMsPerFrame));
            }
            break;
        case Image::AnimInfo::kLoop:
        case Image::AnimInfo::kRepeat:
            // With 4 cels at 100 ms, 950 ms becomes 150, which is cel 1, and the start moves to
            // 150 ms ago.
            if (elapsed >= mTotal) {
                elapsed %= mTotal;
                mStart = now - elapsed;
            }
            frame.cel = static_cast<std::uint8_t>(elapsed / static_cast<std::uint32_t>(mMsPerFrame));
            break;
        default:
            break;
        }
    }

    bool SetPaused(bool paused) override
    {
        mPlaying = !paused;
        return mPlaying;
    }

    bool IsPlaying() override { return mPlaying; }

private:
    std::int32_t mMode;
    std::int32_t mMsPerFrame;
    bool mStarted = false;
    bool mFinished = false;
    bool mPlaying = true;
    std::uint32_t mStart = 0;
    std::uint32_t mTotal = 0;
    std::uint32_t mFrameCount = 0;
};

} // namespace

boost::intrusive_ptr<Image::Anim> Image::Anim::Create(const AnimInfo& info)
{
    if (info.mode == AnimInfo::kNone)
        return nullptr;
    return new FpsAnim(info.mode, info.msPerFrame == -1 ? 100 : info.msPerFrame);
}

} // namespace Quodle

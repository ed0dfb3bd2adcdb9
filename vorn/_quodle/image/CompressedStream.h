#pragma once

// A picture file kept whole and compressed in memory, its size and pixel format read once from its
// header; a subclass decodes the bytes whenever the pixels are asked for. A file that turns out
// damaged when it is decoded is reported once, naming it; one that does not decode at all is not
// decoded again.

#include "vorn/_quodle/image/Image.h"
#include "vorn/core/Path.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace ImageLib {

class CompressedStream : public Quodle::Image::Stream {
public:
    void GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image* image) override;
    bool HasFailed() const override { return mFailed.load(std::memory_order_acquire); }

protected:
    // kind is what the stream delivers, as StreamKind tells it; name is the file's.
    CompressedStream(std::vector<std::uint8_t> bytes, std::int32_t width, std::int32_t height, int kind,
        std::uint16_t format, const vorn::Path& name);

    // The decoder could not produce the picture: reported, and no decode is tried again.
    void Fail(const char* cause);
    // The picture decoded, but part of it is missing or wrong (the decoder warned): reported.
    void ReportDamage(const char* cause);
    // True for the first decode only: the same bytes warn alike each time they are decoded, and
    // their warnings are logged once.
    bool FirstDecode() { return !mDecodedBefore.exchange(true, std::memory_order_acq_rel); }

    std::vector<std::uint8_t> mBytes;
    std::int32_t mWidth;
    std::int32_t mHeight;
    int mKind;
    std::uint16_t mFormat;
    vorn::Path mName;

private:
    // Reads run on the loading thread and on the thread that draws.
    std::atomic<bool> mFailed { false };
    std::atomic<bool> mReported { false };
    std::atomic<bool> mDecodedBefore { false };
};

} // namespace ImageLib

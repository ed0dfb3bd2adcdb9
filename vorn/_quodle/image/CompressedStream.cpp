/*
 * Holds a picture's bytes and header facts for a subclass that decodes them. Failure and reporting
 * have separate flags, so damage alone does not make HasFailed true.
 */
#include "vorn/_quodle/image/CompressedStream.h"

#include "vorn/_quodle/image/ImageLib.h"

#include <utility>

namespace ImageLib {

CompressedStream::CompressedStream(std::vector<std::uint8_t> bytes, std::int32_t width, std::int32_t height,
    int kind, std::uint16_t format, const vorn::Path& name)
    : mBytes(std::move(bytes))
    , mWidth(width)
    , mHeight(height)
    , mKind(kind)
    , mFormat(format)
    , mName(name)
{
}

void CompressedStream::GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image*)
{
    info.width = mWidth;
    info.height = mHeight;
    info.format = mFormat;
    info.byteSize = static_cast<std::uint32_t>(mBytes.size() + 36);
}

void CompressedStream::Fail(const char* cause)
{
    mFailed.store(true, std::memory_order_release);
    ReportDamage(cause);
}

void CompressedStream::ReportDamage(const char* cause)
{
    // The exchange returns the earlier value, so of two threads arriving together only one
    // reports.
    if (!mReported.exchange(true, std::memory_order_acq_rel))
        ReportDamagedPicture(mName, cause);
}

} // namespace ImageLib

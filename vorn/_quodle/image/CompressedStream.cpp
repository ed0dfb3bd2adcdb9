#include "vorn/_quodle/image/CompressedStream.h"

#include <utility>

namespace ImageLib {

CompressedStream::CompressedStream(
    std::vector<std::uint8_t> bytes, std::int32_t width, std::int32_t height, int kind, std::uint16_t format)
    : mBytes(std::move(bytes))
    , mWidth(width)
    , mHeight(height)
    , mKind(kind)
    , mFormat(format)
{
}

void CompressedStream::GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image*)
{
    info.width = mWidth;
    info.height = mHeight;
    info.format = mFormat;
    info.byteSize = static_cast<std::uint32_t>(mBytes.size() + 36);
}

} // namespace ImageLib

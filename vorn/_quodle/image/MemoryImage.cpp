#include "vorn/_quodle/image/MemoryImage.h"

#include "vorn/_quodle/image/ImageCheck.h"

#include <algorithm>
#include <cstring>

namespace Quodle {

namespace {

// The buffer is framed by guard words; the word after the first holds its size in words.
constexpr std::uint32_t kBufferGuard = 0x02128506;

std::uint32_t* AllocBuffer(std::uint32_t words)
{
    // Zeroed: a decoder that fails leaves no uninitialised memory behind as pixels.
    auto* block = new std::uint32_t[words + 3]();
    block[0] = kBufferGuard;
    block[1] = words;
    block[words + 2] = kBufferGuard;
    return block + 2;
}

std::uint32_t BufferWords(const std::uint32_t* bits)
{
    return bits[-1];
}

} // namespace

MemoryImage::~MemoryImage()
{
    FreeBuffer();
}

void MemoryImage::FreeBuffer()
{
    if (mBits == nullptr)
        return;
    AddMemoryBytes(-static_cast<std::int64_t>(BufferWords(mBits)) * 4);
    delete[](mBits - 2);
    mBits = nullptr;
}

void MemoryImage::CopyFromStream(const boost::intrusive_ptr<Stream>& stream, std::uint16_t format)
{
    StreamInfo info;
    stream->GetInfo(info, this);
    std::uint16_t target = format != 0 ? format : info.format;
    // A corrupt file may claim a size whose byte count overflows 32 bits: the buffer would be
    // short of what the decoder writes. Such a picture stays empty.
    const std::uint64_t bytes = std::uint64_t { Pitch(info.width, target) }
        * static_cast<std::uint32_t>(std::max(info.height, 0));
    if (info.width < 0 || bytes > 0xFFFFFFFFu) {
        SetSize(0, 0, target);
        mSource = MemoryImageStream::Instance();
        return;
    }
    SetSize(info.width, info.height, target);
    stream->Read(this, mBits, target);
    mSource = MemoryImageStream::Instance();
}

bool MemoryImage::LockBits(LockHolder& holder, unsigned)
{
    if (mWidth == 0 && mHeight == 0)
        return false;
    mLockHolder = &holder;
    holder.pitch = mWidth;
    holder.bits = mBits;
    return true;
}

void MemoryImage::UnlockBits(LockHolder& holder)
{
    mLockHolder = nullptr;
    holder = LockHolder();
}

void MemoryImage::SetSize(std::int32_t width, std::int32_t height, std::uint16_t format)
{
    Image::SetSize(width, height, format);
    std::uint32_t bytes = Pitch() * static_cast<std::uint32_t>(height);
    if (mBits != nullptr && BufferWords(mBits) == bytes / 4)
        return;
    FreeBuffer();
    mBits = AllocBuffer(bytes / 4);
    AddMemoryBytes(bytes);
}

MemoryImage* MemoryImage::Clone()
{
    auto* clone = new MemoryImage;
    clone->SetSize(mWidth, mHeight, mFormat);
    clone->mSource = mSource;
    std::memcpy(clone->GetBits(false), mBits, Pitch() * static_cast<std::uint32_t>(mHeight));
    return clone;
}

void* MemoryImage::GetBits(bool readOnly)
{
    if (!readOnly && mBits != nullptr)
        mFlags |= kBitsChanged;
    return mBits;
}

const boost::intrusive_ptr<Image::Stream>& MemoryImageStream::Instance()
{
    // Never destroyed: memory images held by statics may outlive every other static.
    static auto* instance = new boost::intrusive_ptr<Image::Stream>(new MemoryImageStream);
    return *instance;
}

void MemoryImageStream::GetInfo(Image::StreamInfo& info, Image* image)
{
    info.width = image->mWidth;
    info.height = image->mHeight;
    info.format = image->mFormat;
    info.byteSize = image->Pitch() * static_cast<std::uint32_t>(image->mHeight);
}

bool MemoryImageStream::Read(Image* theImage, void* theBits, unsigned theFlags)
{
    // clang-format off
    if (!QUODLE_IMAGE_CHECK(theBits && (theFlags&Image::PFxMASK)==theImage->mFormat))
        return false;
    // clang-format on
    void* own = static_cast<MemoryImage*>(theImage)->GetBits(true);
    if (theBits != own)
        std::memcpy(theBits, own, theImage->Pitch() * static_cast<std::uint32_t>(theImage->mHeight));
    return true;
}

} // namespace Quodle

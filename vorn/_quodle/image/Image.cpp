#include "vorn/_quodle/image/Image.h"

#include "vorn/_quodle/image/ImageCache.h"
#include "vorn/thread/VornThread.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

namespace Quodle {

namespace {

struct GlobalState {
    std::recursive_mutex lock;
    Zeth::DLinked<Image> images; // sentinel of the list of every image
    vorn::Listenable<ImageListener> listeners;
    std::vector<Image*> releaseQueue;
    std::uint64_t made = 0; // images made so far
};

GlobalState& Globals()
{
    // Never destroyed: images held by statics may die after everything else at exit.
    static GlobalState* state = new GlobalState;
    return *state;
}

std::atomic<std::int64_t> gMemoryBytes { 0 };

// The pixels lent by an image that keeps none: a framed block freed by UnlockBits.
constexpr std::uint32_t kLockGuardFront = 0x12345678;
constexpr std::uint32_t kLockGuardBack = 0x87654321;
// The block's size word counts pixels, and byte sizes of pixels are 32-bit throughout.
constexpr std::uint64_t kMaxLockPixels = 0xFFFFFFFFu / 4;

// Null when there is no memory for it (a corrupt file may claim any size).
std::uint32_t* AllocLockBlock(std::size_t pixels)
{
    auto* block = new (std::nothrow) std::uint32_t[pixels + 3];
    if (block == nullptr)
        return nullptr;
    block[0] = kLockGuardFront;
    block[1] = static_cast<std::uint32_t>(pixels);
    block[pixels + 2] = kLockGuardBack;
    return block + 2;
}

void FreeLockBlock(std::uint32_t* bits)
{
    delete[](bits - 2);
}

} // namespace

Image::Image()
{
    mCacheNode.owner = this;
    std::lock_guard guard(Lock());
    mSerial = ++Globals().made;
    LinkBefore(&Globals().images);
    Globals().listeners.Notify(&ImageListener::OnCreated, this);
}

Image::~Image()
{
    {
        std::lock_guard guard(Lock());
        Unlink();
        Globals().listeners.Notify(&ImageListener::OnDestroyed, this);
        Notify(&ImageListener::OnDestroyed, this);
        ImageCache::Remove(this);
    }
    SetAnim(nullptr);
    DropPrefetched();
    mSource.reset();
    DetachAll();
}

void Image::Destroy()
{
    if (vorn::thread::IsMainThread()) {
        delete this;
        return;
    }
    std::lock_guard guard(Lock());
    // Nobody may find it any more while it waits.
    ImageCache::Remove(this);
    Globals().releaseQueue.push_back(this);
}

void Image::ForEach(const std::function<void(Image&)>& visit)
{
    std::lock_guard guard(Lock());
    Zeth::DLinked<Image>* end = &Globals().images;
    for (Zeth::DLinked<Image>* link = end->Next(); link != end;) {
        // The next one first: the visit may destroy this image.
        Zeth::DLinked<Image>* next = link->Next();
        visit(*link->Owner());
        link = next;
    }
}

std::uint64_t Image::CreationMark()
{
    std::lock_guard guard(Lock());
    return Globals().made;
}

std::vector<boost::intrusive_ptr<Image>> Image::MadeSince(std::uint64_t mark)
{
    std::vector<boost::intrusive_ptr<Image>> made;
    std::lock_guard guard(Lock());
    Zeth::DLinked<Image>* end = &Globals().images;
    // Newer images are further back in the list.
    for (Zeth::DLinked<Image>* link = end->Prev(); link != end; link = link->Prev()) {
        Image* image = link->Owner();
        if (image->mSerial <= mark)
            break;
        // One whose last holder let go waits for the main thread to destroy it.
        if (image->TryAddRef())
            made.emplace_back(image, false);
    }
    return made;
}

void Image::ReleaseQueued()
{
    if (!vorn::thread::IsMainThread())
        return;
    std::vector<Image*> queued;
    {
        std::lock_guard guard(Lock());
        queued.swap(Globals().releaseQueue);
    }
    for (Image* image : queued)
        delete image;
}

void Image::LoadFromStream(const boost::intrusive_ptr<Stream>& stream)
{
    DropPrefetched();
    if (stream) {
        StreamInfo info;
        if (mSource) {
            mSource->GetInfo(info, this);
            AddMemoryBytes(-static_cast<std::int64_t>(info.byteSize));
        }
        info = StreamInfo();
        stream->GetInfo(info, this);
        SetSize(info.width, info.height, info.format);
        AddMemoryBytes(info.byteSize);
        stream->Finish(this);
    }
    mSource = stream;
}

std::uint32_t* Image::DecodeSource()
{
    if (!mSource || mSource->HasFailed() || (mWidth == 0 && mHeight == 0))
        return nullptr;
    // A corrupt file may claim a size whose pixels overflow the count, or that no memory holds:
    // the decoder would then write far past a short block.
    const std::uint64_t pixels = static_cast<std::uint64_t>(static_cast<std::uint32_t>(mWidth))
        * static_cast<std::uint32_t>(mHeight);
    if (pixels > kMaxLockPixels)
        return nullptr;
    std::uint32_t* bits = AllocLockBlock(static_cast<std::size_t>(pixels));
    if (bits == nullptr)
        return nullptr;
    // A source that produced nothing must not lend uninitialised memory as pixels.
    if (!mSource->Read(this, bits, PFxRGBA)) {
        FreeLockBlock(bits);
        return nullptr;
    }
    return bits;
}

void Image::Prefetch()
{
    if ((mFlags & kVideo) || mPrefetched.load(std::memory_order_acquire)
        || mPrepared.load(std::memory_order_acquire))
        return;
    std::uint32_t* bits = DecodeSource();
    std::uint32_t* none = nullptr;
    // The thread that draws may have decoded and uploaded it meanwhile: then these wait for the
    // next upload, as its own would have.
    if (bits && !mPrefetched.compare_exchange_strong(none, bits, std::memory_order_acq_rel))
        FreeLockBlock(bits);
}

void Image::DropPrefetched()
{
    if (std::uint32_t* bits = mPrefetched.exchange(nullptr, std::memory_order_acq_rel))
        FreeLockBlock(bits);
    TakePreparedTextures();
}

void Image::PrepareTextures(
    const std::function<std::unique_ptr<PreparedTextures>(const LockHolder& pixels)>& make)
{
    std::uint32_t* bits = mPrefetched.exchange(nullptr, std::memory_order_acq_rel);
    if (!bits)
        return;
    std::unique_ptr<PreparedTextures> textures = make(LockHolder { mWidth, bits });
    PreparedTextures* none = nullptr;
    if (textures && mPrepared.compare_exchange_strong(none, textures.get(), std::memory_order_acq_rel)) {
        textures.release();
        FreeLockBlock(bits);
        return;
    }
    std::uint32_t* empty = nullptr;
    if (!mPrefetched.compare_exchange_strong(empty, bits, std::memory_order_acq_rel))
        FreeLockBlock(bits);
}

void Image::KeepPreparedTextures(std::unique_ptr<PreparedTextures> textures)
{
    PreparedTextures* none = nullptr;
    if (textures && mPrepared.compare_exchange_strong(none, textures.get(), std::memory_order_acq_rel))
        textures.release();
}

std::unique_ptr<PreparedTextures> Image::TakePreparedTextures()
{
    return std::unique_ptr<PreparedTextures>(mPrepared.exchange(nullptr, std::memory_order_acq_rel));
}

bool Image::LockBits(LockHolder& holder, unsigned)
{
    std::uint32_t* bits = mPrefetched.exchange(nullptr, std::memory_order_acq_rel);
    if (!bits)
        bits = DecodeSource();
    if (!bits)
        return false;
    mLockHolder = &holder;
    holder.pitch = mWidth;
    holder.bits = bits;
    return true;
}

void Image::UnlockBits(LockHolder& holder)
{
    mLockHolder = nullptr;
    if (holder.bits != nullptr)
        FreeLockBlock(holder.bits);
    holder = LockHolder();
}

void Image::SetSize(std::int32_t width, std::int32_t height, std::uint16_t format)
{
    DropPrefetched();
    mWidth = width;
    mHeight = height;
    mFormat = format;
}

void Image::Invalidate()
{
    std::lock_guard guard(Lock());
    Globals().listeners.Notify(&ImageListener::OnInvalidated, this);
    Notify(&ImageListener::OnInvalidated, this);
}

void Image::NotifyChanged()
{
    Notify(&ImageListener::OnChanged, this);
}

Quodle::TRect<int> Image::GetCelRect(int cel) const
{
    Quodle::TRect<int> rect { 0, 0, mWidth, mHeight };
    if (mRows != 1 || mCols != 1) {
        rect.mWidth = mWidth / mCols;
        rect.mHeight = mHeight / mRows;
        rect.mX = cel % mCols * rect.mWidth;
        rect.mY = cel / mCols * rect.mHeight;
    }
    if (mFlags & kCelBorder)
        rect = { rect.mX + 1, rect.mY + 1, rect.mWidth - 2, rect.mHeight - 2 };
    return rect;
}

void Image::SetAnim(const boost::intrusive_ptr<Anim>& anim)
{
    // Keep a reference: the old animation may be the new one's only holder.
    boost::intrusive_ptr<Anim> keep = anim;
    if (boost::intrusive_ptr<Anim> old = std::move(mAnim))
        old->DetachFrom(this);
    if (keep)
        keep->AttachTo(this);
}

int Image::BitsPerPixel(unsigned format)
{
    static constexpr int kBits[8] = { 0, 8, 24, 24, 8, 16, 32, 32 };
    return kBits[format & PFxMASK];
}

std::uint32_t Image::Pitch(std::int32_t width, unsigned format)
{
    std::uint32_t bytes
        = (static_cast<std::uint32_t>(BitsPerPixel(format)) * static_cast<std::uint32_t>(width) + 7) / 8;
    return (bytes + 3) & ~3u;
}

boost::intrusive_ptr<Image> Image::Get(const nstd::string& path)
{
    return GetCached(path, nullptr, 1, nstd::string());
}

void Image::AttachGlobalListener(ImageListener& listener)
{
    std::lock_guard guard(Lock());
    listener.Attach(Globals().listeners);
}

void Image::DetachGlobalListener(ImageListener& listener)
{
    std::lock_guard guard(Lock());
    listener.Detach();
}

std::int64_t Image::MemoryBytes()
{
    return gMemoryBytes.load();
}

void Image::AddMemoryBytes(std::int64_t bytes)
{
    gMemoryBytes.fetch_add(bytes);
}

std::recursive_mutex& Image::Lock()
{
    return Globals().lock;
}

} // namespace Quodle

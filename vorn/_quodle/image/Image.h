#pragma once

// The engine's picture: a size, a pixel format, a grid of cels, an optional frame animation and a
// pixel source. A loaded image keeps no pixels: they stay compressed in its Stream, which the
// texture manager reads (LockBits) whenever it uploads the image. Every image is listed in one
// global list whose listeners hear of every image created, destroyed and invalidated; images
// loaded from files are shared through a cache keyed by path.
//
// Images are loaded on the loading thread while the main thread draws: the global list, its
// listeners and the cache are guarded by one image lock. An image whose last reference goes on
// another thread is destroyed later on the main thread (ReleaseQueued), because its listeners
// (the texture manager) belong to the thread that draws.

#include "vorn/_quodle/image/ImageListener.h"
#include "vorn/_quodle/image/Listener.h"
#include "vorn/core/AATree.h"
#include "vorn/core/DLinked.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn {
class TextureEntry;
} // namespace vorn

namespace Quodle {

// Device textures made and filled with an image's pixels away from the thread that draws (see
// vorn::TextureManager::Prepare), for the image at this size and these flags; the device half
// that made them knows what they hold.
class PreparedTextures {
public:
    virtual ~PreparedTextures() = default;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t flags = 0;
};

class Image : public Zeth::GCRefable, public vorn::Listenable<ImageListener>, public Zeth::DLinked<Image> {
public:
    // Pixel formats: the low three bits give the bits per pixel (see BitsPerPixel). Decoders
    // deliver PFxRGBA, 32-bit 0xAARRGGBB words.
    enum : std::uint16_t {
        PFxGrey = 1,
        PFxRGB = 2,
        PFxAlpha = 4,
        PFxRGBA = 6,
        PFxMASK = 7,
    };

    // Flags.
    enum : std::uint32_t {
        kBitsChanged = 0x1, // since the last upload
        kVideo = 0x40,
        kRenderTarget = 0x100,
        kCelBorder = 0x200, // each cel has a one-pixel border that is never drawn
    };

    struct StreamInfo {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint16_t format = 0;
        std::uint32_t byteSize = 0; // what the image memory counter counts for the stream
    };

    // A pixel source: decodes the image's pixels on demand.
    class Stream : public Zeth::GCRefable {
    public:
        virtual void GetInfo(StreamInfo& info, Image* image) = 0;
        // Writes the pixels in the format of flags & PFxMASK into bits (higher flag bits belong to
        // the decoders); false when they could not be produced.
        virtual bool Read(Image* image, void* bits, unsigned flags) = 0;
        // Called once after the image has taken the stream.
        virtual void Finish(Image*) { }
        // A stream whose file turned out damaged when it was decoded produces nothing more: it
        // is not asked again.
        virtual bool HasFailed() const { return false; }
    };

    struct AnimInfo {
        // kRepeat is the resource manifest's "loop"; frame animations play it as kLoop.
        enum : std::int32_t { kNone = 0, kOnce = 1, kLoop = 2, kRepeat = 3 };
        std::int32_t mode = kNone;
        std::int32_t msPerFrame = -1; // -1 means 100
    };

    // What a sprite shows: a cel, the cel it fades into and the weight of that fade (0-255).
    struct Frame {
        std::uint8_t cel = 0;
        std::uint8_t nextCel = 0;
        std::uint8_t weight = 0;
    };

    // An image's animation. A shared description attaches a running copy of itself to each image.
    class Anim : public Zeth::GCRefable {
    public:
        virtual void AttachTo(Image* image) = 0;
        virtual void DetachFrom(Image*) { }
        virtual void SetInfo(const AnimInfo&) { }
        virtual void GetFrame(Frame& frame, const Image* image, std::uint32_t now) = 0;
        // Returns whether it plays afterwards.
        virtual bool SetPaused(bool paused) = 0;
        virtual void Restart() { }
        virtual bool IsPlaying() = 0;

        // A frame animation over the image's cels; null for mode kNone.
        static boost::intrusive_ptr<Anim> Create(const AnimInfo& info);
    };

    // The bits lent by LockBits: a row of pitch pixels after another.
    struct LockHolder {
        std::int32_t pitch = 0;
        std::uint32_t* bits = nullptr;
    };

    Image();
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void Destroy() override;

    virtual void LoadFromStream(const boost::intrusive_ptr<Stream>& stream);
    // Decodes the pixels now, on the calling thread, and keeps them for the next LockBits, which
    // then only takes them: a location's pictures are decoded on its loading thread, so that the
    // frames that first draw them only upload. Does nothing for an image without a stream, a
    // video (its picture changes), or one whose pixels or textures already wait.
    void Prefetch();
    // Hands the pixels Prefetch decoded to make(), on the calling thread, and keeps the textures
    // it returns for the next upload in place of those pixels; where it returns none, the pixels
    // wait on. Does nothing when no pixels wait.
    void PrepareTextures(
        const std::function<std::unique_ptr<PreparedTextures>(const LockHolder& pixels)>& make);
    // Keeps textures made ahead without pixels (a render target's, made by
    // vorn::TextureManager::Prepare) for the next upload; dropped when some already wait.
    void KeepPreparedTextures(std::unique_ptr<PreparedTextures> textures);
    // The textures PrepareTextures or KeepPreparedTextures left, taken away; null when none wait.
    std::unique_ptr<PreparedTextures> TakePreparedTextures();
    virtual bool LockBits(LockHolder& holder, unsigned flags);
    virtual void UnlockBits(LockHolder& holder);
    virtual void SetSize(std::int32_t width, std::int32_t height, std::uint16_t format);
    // Tells every listener that the pixels or the size are gone (the texture is dropped).
    virtual void Invalidate();
    // Tells the image's own listeners that the pixels changed.
    virtual void NotifyChanged();

    Quodle::TRect<int> GetCelRect(int cel) const;
    void SetAnim(const boost::intrusive_ptr<Anim>& anim);

    // Bits per pixel of a format, row pitch in bytes (whole 4-byte words) and byte size.
    static int BitsPerPixel(unsigned format);
    static std::uint32_t Pitch(std::int32_t width, unsigned format);
    std::uint32_t Pitch() const { return Pitch(mWidth, mFormat); }

    // The image of a file, shared: a second call for the same path (compared as paths) returns the
    // same image while it lives. Null when the file cannot be loaded. loaded (when given) tells
    // whether this call loaded it. Bit 0 of the flags asks for a separate alpha file. A disk path
    // names a file of the real file system (a player's photos), not one of the game's data.
    static boost::intrusive_ptr<Image> GetCached(const nstd::string& path, bool* loaded, unsigned flags,
        const nstd::string& alphaPath, bool disk = false);
    static boost::intrusive_ptr<Image> Get(const nstd::string& path);

    // Listeners of every image. Attach and detach them through these, which take the image lock.
    static void AttachGlobalListener(ImageListener& listener);
    static void DetachGlobalListener(ImageListener& listener);

    // Visits every image of the global list in the order they were made, under the image lock.
    // The visit may invalidate the image, notify its listeners or even destroy it; it must not
    // make images or destroy any other.
    static void ForEach(const std::function<void(Image&)>& visit);

    // Destroys the images whose last reference went on another thread. The main thread calls it
    // once per frame; elsewhere it does nothing.
    static void ReleaseQueued();

    // A mark of the images made so far, and the images made after it that are still held, with a
    // reference each.
    static std::uint64_t CreationMark();
    static std::vector<boost::intrusive_ptr<Image>> MadeSince(std::uint64_t mark);

    // Bytes of pixel memory held by streams and memory images.
    static std::int64_t MemoryBytes();
    static void AddMemoryBytes(std::int64_t bytes);

    // Guards the global list, the global listeners and the cache. Recursive: a cache load creates
    // an image while holding it.
    static std::recursive_mutex& Lock();

    vorn::TextureEntry* mTexEntry = nullptr; // the texture manager's, attached and detached by it
    boost::intrusive_ptr<Stream> mSource;
    LockHolder* mLockHolder = nullptr;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mRows = 1;
    std::int32_t mCols = 1;
    std::uint32_t mFlags = 0;
    std::uint16_t mDrawMode = 0; // 0: the render's current mode
    std::uint16_t mFormat = 0;
    std::uint32_t mRenderStamp = 0; // the render's frame counter at the last draw
    nstd::string mPath; // set when loaded through the cache
    boost::intrusive_ptr<Anim> mAnim;

private:
    friend class ImageCache;

    // The image's node in the cache, which holds no reference.
    struct CacheNode : nstd::AATree::Node {
        Image* owner = nullptr;
        bool inCache = false;
    };

    CacheNode mCacheNode;
    std::uint64_t mSerial = 0; // in the order images are made
    // Pixels decoded ahead by Prefetch, in the block LockBits lends; taken by whoever exchanges
    // them out.
    std::atomic<std::uint32_t*> mPrefetched { nullptr };
    // Frees the pixels and textures made ahead: the picture changed or goes.
    void DropPrefetched();
    // Textures made ahead by PrepareTextures or KeepPreparedTextures, owned by the image until an upload
    // takes them. They outlive an invalidation as the decoded pixels do: they still hold the picture.
    std::atomic<PreparedTextures*> mPrepared { nullptr };
    // The source's pixels in a block that UnlockBits frees; null when there are none.
    std::uint32_t* DecodeSource();
};

} // namespace Quodle

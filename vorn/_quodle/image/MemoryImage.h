#pragma once

// An image that keeps its pixels in memory, for pictures built or edited by code (screenshots,
// emitter masks, render targets read back). Its source is the shared MemoryImageStream, which
// hands the buffer itself to the texture manager.

#include "vorn/_quodle/image/Image.h"

namespace Quodle {

class MemoryImage : public Image {
public:
    MemoryImage() = default;
    ~MemoryImage() override;

    // Sizes the image after the stream (in the given format, or the stream's own when 0) and
    // decodes the stream into the buffer.
    virtual void CopyFromStream(const boost::intrusive_ptr<Stream>& stream, std::uint16_t format = 0);
    void LoadFromStream(const boost::intrusive_ptr<Stream>& stream) override { CopyFromStream(stream); }
    bool LockBits(LockHolder& holder, unsigned flags) override;
    void UnlockBits(LockHolder& holder) override;
    // Keeps the buffer when its size fits, else allocates a new one (its content undefined).
    void SetSize(std::int32_t width, std::int32_t height, std::uint16_t format) override;
    // Same size, format and source, the pixels copied; the clone counts as changed.
    virtual MemoryImage* Clone();

    // The buffer (pitch × height bytes); writing access marks the pixels changed.
    void* GetBits(bool readOnly);

private:
    void FreeBuffer();

    std::uint32_t* mBits = nullptr;
};

// Reads a memory image's own buffer. Stateless: one instance serves every memory image.
class MemoryImageStream : public Image::Stream {
public:
    static const boost::intrusive_ptr<Image::Stream>& Instance();

    void GetInfo(Image::StreamInfo& info, Image* image) override;
    bool Read(Image* image, void* bits, unsigned flags) override;
};

} // namespace Quodle

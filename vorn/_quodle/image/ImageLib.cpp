#include "vorn/_quodle/image/ImageLib.h"

#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/_quodle/image/JPGStream.h"
#include "vorn/_quodle/image/OggTheoraStream.h"
#include "vorn/_quodle/image/PNGStream.h"
#include "vorn/_quodle/image/StreamsPair.h"
#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/core/CaseCompare.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/core/PathText.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace ImageLib {

namespace {

using StreamPtr = boost::intrusive_ptr<Quodle::Image::Stream>;

constexpr std::int64_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t { 64 } << 20;

enum class FileKind { kJpg, kPng, kOgv };

struct KnownExtension {
    const char* ext;
    FileKind kind;
};

// In the order a name without extension is tried.
constexpr KnownExtension kExtensions[] = {
    { "jpg", FileKind::kJpg },
    { "png", FileKind::kPng },
    { "ogv", FileKind::kOgv },
};

// Null when the file does not open; when it opens, the stream or null when it cannot be decoded.
StreamPtr OpenFile(const vorn::Path& base, const KnownExtension& known, unsigned flags, bool& opened)
{
    const vorn::Path name = base + "." + known.ext;
    PakFileHandle* file = PakOpen(name, "rb");
    opened = file != nullptr;
    if (!opened)
        return nullptr;
    switch (known.kind) {
    case FileKind::kJpg:
        return JPGStream::Open(file, flags, name);
    case FileKind::kPng:
        return PNGStream::Open(file, flags, name);
    case FileKind::kOgv:
        return OggTheoraStream::Open(file, name);
    }
    return nullptr;
}

} // namespace

int StreamKind(unsigned flags)
{
    return ((flags & kDeliverAlpha) ? 1 : 0) + ((flags & kDeliverColour) ? 2 : 0) - 1;
}

std::uint16_t StreamFormat(int kind, bool colourFile)
{
    if (kind == 0)
        return Quodle::Image::PFxAlpha;
    std::uint16_t format = colourFile ? Quodle::Image::PFxRGB : Quodle::Image::PFxGrey;
    return kind == 2 ? static_cast<std::uint16_t>(format + Quodle::Image::PFxAlpha) : format;
}

bool IsPictureSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide
        && width * height <= kMaxPixels;
}

bool CheckPictureSize(const vorn::Path& file, std::int64_t width, std::int64_t height)
{
    if (IsPictureSizeAllowed(width, height))
        return true;
    Quodle::ReportContentErrorOnce(
        vorn::Format("%s: a picture of %lld x %lld pixels is refused (at most %lld pixels a side and %lld "
                     "million pixels)",
            file.c_str(), static_cast<long long>(width), static_cast<long long>(height),
            static_cast<long long>(kMaxSide), static_cast<long long>(kMaxPixels >> 20)));
    return false;
}

bool ReadWholeFile(PakFileHandle* file, std::vector<std::uint8_t>& bytes)
{
    bool read = false;
    if (PakSeek(file, 0, SEEK_END) == 0) {
        long length = PakTell(file);
        if (length >= 0 && PakSeek(file, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<std::size_t>(length));
            read = PakRead(bytes.data(), 1, bytes.size(), file) == bytes.size();
        }
    }
    PakClose(file);
    return read;
}

StreamPtr ResolveImageFile(const vorn::Path& base, const char* ext, unsigned flags)
{
    bool opened = false;
    if (ext == nullptr || *ext == '\0') {
        for (const KnownExtension& known : kExtensions) {
            StreamPtr stream = OpenFile(base, known, flags, opened);
            if (opened)
                return stream;
        }
        return nullptr;
    }
    for (const KnownExtension& known : kExtensions) {
        if (vorn::EqualsNoCase(ext, known.ext))
            return OpenFile(base, known, flags, opened);
    }
    return nullptr;
}

StreamPtr OpenStreams(const vorn::Path& path, unsigned flags, const nstd::string& alphaPath)
{
    if (alphaPath == "!")
        flags &= ~kWantAlphaFile;

    char ext[10] = {};
    vorn::Path base(vorn::ReplaceExtension(path.Text(), "", ext, sizeof ext), path.IsDisk());
    // A dot inside a name ("Hall.Vase", a level-qualified name) starts no extension of ours.
    if (ext[0] != '\0'
        && std::none_of(std::begin(kExtensions), std::end(kExtensions),
            [&](const KnownExtension& known) { return vorn::EqualsNoCase(ext, known.ext); })) {
        base = path;
        ext[0] = '\0';
    }

    StreamPtr alpha;
    if (flags & kWantAlphaFile) {
        if (alphaPath.empty()) {
            alpha = ResolveImageFile(base + "_", nullptr, kDeliverAlpha);
        } else {
            // Alpha files are only ever found beside their picture.
            VORN_ASSERT(false);
        }
    }
    unsigned colourFlags = flags | kDeliverAlpha | kDeliverColour;
    if (alpha)
        colourFlags &= ~kDeliverAlpha;
    StreamPtr colour = ResolveImageFile(base, ext, colourFlags);

    if (colour && alpha)
        return new StreamsPair(colour, alpha);
    return colour ? colour : alpha;
}

bool LoadImage(
    Quodle::Image* image, const vorn::Path& path, bool wantAlphaFile, const nstd::string& alphaPath)
{
    StreamPtr streams = OpenStreams(path, wantAlphaFile ? unsigned { kWantAlphaFile } : 0u, alphaPath);
    if (!streams)
        return false;
    image->LoadFromStream(streams);
    return true;
}

} // namespace ImageLib

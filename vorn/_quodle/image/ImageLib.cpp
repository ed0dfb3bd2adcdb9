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

#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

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

// The files of the game's data that opened but gave no stream (they are damaged, or refused for
// their size; either was reported): a picture asked for in every frame or by every lookup is not
// read and decoded again. Forgotten when the mounted files change. Disk files are not kept: a
// player's photo may be written again under its name.
class DamagedFiles {
public:
    static DamagedFiles& Instance()
    {
        static DamagedFiles* files = new DamagedFiles;
        return *files;
    }

    bool Contains(const vorn::Path& file)
    {
        std::lock_guard guard(mLock);
        Refresh();
        return mNames.count(file.Text().c_str()) != 0;
    }

    void Add(const vorn::Path& file)
    {
        std::lock_guard guard(mLock);
        Refresh();
        mNames.insert(file.Text().c_str());
    }

private:
    struct PathLess {
        bool operator()(const std::string& a, const std::string& b) const
        {
            return vorn::PathCompare(a.c_str(), b.c_str()) < 0;
        }
    };

    void Refresh()
    {
        const unsigned generation = vorn::vfs::MountGeneration();
        if (generation != mGeneration) {
            mNames.clear();
            mGeneration = generation;
        }
    }

    std::mutex mLock;
    unsigned mGeneration = 0;
    std::set<std::string, PathLess> mNames;
};

StreamPtr OpenKnownFile(PakFileHandle* file, const vorn::Path& name, FileKind kind, unsigned flags)
{
    switch (kind) {
    case FileKind::kJpg:
        return JPGStream::Open(file, flags, name);
    case FileKind::kPng:
        return PNGStream::Open(file, flags, name);
    case FileKind::kOgv:
        return OggTheoraStream::Open(file, name);
    }
    return nullptr;
}

// Null when the file does not open; when it opens, the stream or null when it cannot be decoded.
StreamPtr OpenFile(const vorn::Path& base, const KnownExtension& known, unsigned flags, bool& opened)
{
    const vorn::Path name = base + "." + known.ext;
    const bool gameData = !name.IsDisk();
    if (gameData && DamagedFiles::Instance().Contains(name)) {
        opened = true;
        return nullptr;
    }
    PakFileHandle* file = PakOpen(name, "rb");
    opened = file != nullptr;
    if (!opened)
        return nullptr;
    StreamPtr stream = OpenKnownFile(file, name, known.kind, flags);
    if (!stream && gameData)
        DamagedFiles::Instance().Add(name);
    return stream;
}

bool IsKnownExtension(const char* ext)
{
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
        [&](const KnownExtension& known) { return vorn::EqualsNoCase(ext, known.ext); });
}

// The path without its extension when that is one of ours, the extension going into ext; else the
// path itself and an empty ext. A dot inside a name ("Hall.Vase", a level-qualified name) starts
// no extension of ours.
vorn::Path SplitPictureName(const vorn::Path& path, char (&ext)[10])
{
    vorn::Path base(vorn::ReplaceExtension(path.Text(), "", ext, sizeof ext), path.IsDisk());
    if (ext[0] != '\0' && !IsKnownExtension(ext)) {
        ext[0] = '\0';
        return path;
    }
    return base;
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
    Quodle::ReportFileError(file.Text(),
        vorn::Format("%s: a picture of %lld x %lld pixels is refused (at most %lld pixels a side and %lld "
                     "million pixels)",
            Quodle::ShownFileName(file.Text()).c_str(), static_cast<long long>(width),
            static_cast<long long>(height), static_cast<long long>(kMaxSide),
            static_cast<long long>(kMaxPixels >> 20)));
    return false;
}

void ReportDamagedPicture(const vorn::Path& file, const char* cause, const char* what)
{
    if (!file.IsDisk())
        Quodle::ReportDamagedFile(file.Text(), what, cause);
}

bool IsKnownDamaged(const vorn::Path& path)
{
    if (path.IsDisk())
        return false;
    char ext[10] = {};
    const vorn::Path base = SplitPictureName(path, ext);
    DamagedFiles& damaged = DamagedFiles::Instance();
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const KnownExtension& known) {
        return (ext[0] == '\0' || vorn::EqualsNoCase(ext, known.ext)) && damaged.Contains(base + "." + known.ext);
    });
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
    const vorn::Path base = SplitPictureName(path, ext);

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

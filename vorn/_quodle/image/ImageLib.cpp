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
#include "vorn/thread/LoadStop.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <new>
#include <set>
#include <string>

namespace ImageLib {

namespace {

using StreamPtr = boost::intrusive_ptr<Quodle::Image::Stream>;

constexpr std::int64_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t { 64 } << 20;

// The largest picture files, from the largest picture taken. A PNG holds at most its rows at their
// deepest (16-bit RGBA: eight bytes a pixel, and a filter byte a row) stored unpacked, with deflate's
// block headers and the chunks' own around them, and room for the chunks beside the picture.
constexpr std::uint64_t kLargestPngData = std::uint64_t(kMaxPixels) * 8 + kMaxSide;
constexpr vorn::vfs::ReadLimit kPngFile { kLargestPngData + kLargestPngData / 64 + (1 << 20), "picture" };
// A JPEG codes each of at most four 8-bit samples of a pixel in at most two bytes (an entropy code
// longer than its sample is only found in made-up files), with its tables and markers around them.
constexpr vorn::vfs::ReadLimit kJpgFile { std::uint64_t(kMaxPixels) * 4 * 2 + (1 << 20), "picture" };
// A video is read a page at a time while it plays, so its size costs no memory; a file past 2 GiB is
// longer than any scene of a game runs.
constexpr vorn::vfs::ReadLimit kOgvFile { std::uint64_t { 2 } << 30, "video" };
// Whatever a picture file of any kind may hold.
constexpr std::uint64_t kLargestPictureFile = std::max({ kPngFile.bytes, kJpgFile.bytes, kOgvFile.bytes });

enum class FileKind { kJpg, kPng, kOgv };

struct KnownExtension {
    const char* ext;
    FileKind kind;
    vorn::vfs::ReadLimit limit;
};

// In the order a name without extension is tried.
constexpr KnownExtension kExtensions[] = {
    { "jpg", FileKind::kJpg, kJpgFile },
    { "png", FileKind::kPng, kPngFile },
    { "ogv", FileKind::kOgv, kOgvFile },
};

// Why the last ReadWholeFile of the thread gave no bytes, for the opener that names the file.
enum class ReadFailure { kNone, kUnreadable, kOutOfMemory, kStopped };
thread_local ReadFailure tReadFailure = ReadFailure::kNone;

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
    PakFileHandle* file = PakOpen(name, "rb", known.limit);
    opened = file != nullptr;
    if (!opened) {
        // A file that is there but was refused (for its size, or damaged: either is reported)
        // stands for the picture as a damaged one does; no other kind of file is tried for it.
        opened = gameData && vorn::vfs::Locate(name, vorn::vfs::kOpenRead, nullptr);
        if (opened)
            DamagedFiles::Instance().Add(name);
        return nullptr;
    }
    tReadFailure = ReadFailure::kNone;
    StreamPtr stream = OpenKnownFile(file, name, known.kind, flags);
    if (stream)
        return stream;
    // A load stopped is no fault of the file's.
    if (tReadFailure == ReadFailure::kStopped)
        return nullptr;
    if (tReadFailure == ReadFailure::kOutOfMemory)
        Quodle::ReportFileError(name.Text(),
            Quodle::ShownFileName(name.Text()) + ": the "
                + (known.kind == FileKind::kOgv ? "video" : "picture")
                + " is not read: there is not memory enough for its file");
    if (gameData)
        DamagedFiles::Instance().Add(name);
    return nullptr;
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
        return (ext[0] == '\0' || vorn::EqualsNoCase(ext, known.ext))
            && damaged.Contains(base + "." + known.ext);
    });
}

namespace {

ReadFailure ReadOpenFile(PakFileHandle* file, std::vector<std::uint8_t>& bytes)
{
    if (PakSeek(file, 0, SEEK_END) != 0)
        return ReadFailure::kUnreadable;
    // The file was sized when it was opened; one that has grown past any picture since is refused.
    const long length = PakTell(file);
    if (length < 0 || static_cast<std::uint64_t>(length) > kLargestPictureFile
        || PakSeek(file, 0, SEEK_SET) != 0)
        return ReadFailure::kUnreadable;
    try {
        bytes.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return ReadFailure::kOutOfMemory;
    }
    // The file system's streams read in pieces and give the end early once loads are to stop: a
    // file cut short then is no fault of its own.
    if (PakRead(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return vorn::thread::LoadStopRequested() ? ReadFailure::kStopped : ReadFailure::kUnreadable;
    return ReadFailure::kNone;
}

} // namespace

bool ReadWholeFile(PakFileHandle* file, std::vector<std::uint8_t>& bytes)
{
    tReadFailure = ReadOpenFile(file, bytes);
    PakClose(file);
    if (tReadFailure == ReadFailure::kNone)
        return true;
    std::vector<std::uint8_t>().swap(bytes);
    return false;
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

#pragma once

// Finding and opening image files. A picture is named without extension and found as ".jpg",
// ".png" or ".ogv"; its alpha channel may come from a second file whose name ends in "_" (a JPEG
// picture with a PNG mask, say). Streams keep the compressed file in memory and decode it whenever
// the texture manager asks for pixels.

#include "vorn/_quodle/image/Image.h"
#include "vorn/core/Path.h"
#include "vorn/core/String.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

struct PakFileHandle;

namespace Quodle {
class MemoryImage;
} // namespace Quodle

namespace ImageLib {

// Load flags, shared by the whole loading chain.
enum : unsigned {
    kWantAlphaFile = 0x100, // look for a separate alpha file
    kDeliverAlpha = 0x200,
    kDeliverColour = 0x400,
    kNoPrefill = 0x800, // reads through a pair: leave what the other stream wrote
};

// What a stream delivers: 0 alpha only, 1 colour only, 2 colour and alpha, -1 neither.
int StreamKind(unsigned flags);
// The pixel format of a stream of that kind over a colour or a grey file.
std::uint16_t StreamFormat(int kind, bool colourFile);

// Whether a picture (or a video's frame) of that size is one the program takes: at most 16384
// pixels a side and 64 million pixels, so that a file's header cannot make it ask for gigabytes.
bool IsPictureSizeAllowed(std::int64_t width, std::int64_t height);
// The same for the picture of a file; a size refused is reported as faulty content naming the
// file, for the picture then is missing from the screen.
bool CheckPictureSize(const vorn::Path& file, std::int64_t width, std::int64_t height);

// A picture file of the game's data that cannot be decoded whole, reported once naming it; what
// says what it holds ("picture", "video"). A disk file (a player's photo) is no game content: the
// decoder's log line is all it gets.
void ReportDamagedPicture(const vorn::Path& file, const char* cause, const char* what = "picture");
// Whether the picture of that name (with or without its extension) was found damaged, and so was
// reported, since the files were last mounted.
bool IsKnownDamaged(const vorn::Path& path);

// Reads the whole file of a picture or video into bytes and closes it; false when it could not be
// read whole: it is unreadable, there is not memory enough for it (no exception leaves), or loads
// are to stop. Its opener has sized it already; a file larger than any picture file is refused.
bool ReadWholeFile(PakFileHandle* file, std::vector<std::uint8_t>& bytes);

// The stream of base + ".jpg", ".png" or ".ogv", whichever opens first; with an extension (any
// case), only that one. Null when no file opens or it cannot be decoded. A file of the game's data
// that opened but gave no stream is not opened again while the same files stay mounted.
boost::intrusive_ptr<Quodle::Image::Stream> ResolveImageFile(
    const vorn::Path& base, const char* ext, unsigned flags);

// The streams of a picture and, with kWantAlphaFile, of its "_" alpha file. An alpha path of "!"
// asks for no alpha file.
boost::intrusive_ptr<Quodle::Image::Stream> OpenStreams(
    const vorn::Path& path, unsigned flags, const nstd::string& alphaPath);

// Gives the image the streams of the picture; false when nothing opened.
bool LoadImage(
    Quodle::Image* image, const vorn::Path& path, bool wantAlphaFile, const nstd::string& alphaPath);

// Writes a 32-bit memory image as an RGBA PNG file (a disk path); false on any failure.
bool SavePNG(const nstd::string& path, Quodle::MemoryImage* image);

} // namespace ImageLib

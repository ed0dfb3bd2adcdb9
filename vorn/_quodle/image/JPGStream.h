#pragma once

// A JPEG picture kept compressed in memory and decoded with libjpeg whenever its pixels are asked
// for. As an alpha file, its first channel is the alpha.

#include "vorn/_quodle/image/CompressedStream.h"
#include "vorn/core/Path.h"

#include <atomic>
#include <cstdint>

struct PakFileHandle;

namespace ImageLib {

class JPGStream : public CompressedStream {
public:
    // Reads the file whole and closes it; null when it is not a readable JPEG or its picture is
    // refused for its size, either reported with the file's name.
    static boost::intrusive_ptr<Quodle::Image::Stream> Open(
        PakFileHandle* file, unsigned flags, const vorn::Path& name);

    bool Read(Quodle::Image* image, void* bits, unsigned flags) override;

    // What libjpeg said while it read the file; its jumps return into the frame that holds it.
    struct Errors;

    // Whether a warning of that code (JWRN_...) means that some pixels are not the file's: data
    // lost or skipped and filled in, a progression that leaves coefficients unknown, or a colour
    // transform guessed. The others (a JFIF revision it does not know, a damaged ICC profile, which
    // is not applied, bytes skipped after a scan whose blocks were all decoded) change no pixel.
    static bool WarningLosesPixels(int code);

    // The last read ran out of data before the picture's end: libjpeg finished it in grey.
    bool EndedEarly() const { return mEndedEarly.load(std::memory_order_relaxed); }

private:
    enum class Decoded {
        kWhole,
        kDamaged, // decoded, but libjpeg warned that part of the picture is lost or guessed
        kFailed, // libjpeg refused the file
        kRefused, // the target's format is not one the decoder writes
        kStopped, // a quit was asked
    };

    using CompressedStream::CompressedStream;

    std::atomic<bool> mEndedEarly { false };

    // Decodes into the target; the one frame that libjpeg's error jumps return to. quiet: the
    // warnings are counted, not logged.
    Decoded Decode(std::uint8_t* target, unsigned flags, Errors* errors, bool quiet);
};

} // namespace ImageLib

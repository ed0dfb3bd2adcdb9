#include "vorn/_quodle/image/JPGStream.h"

#include "vorn/_quodle/image/DecoderWarnings.h"
#include "vorn/_quodle/image/ImageCheck.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/thread/LoadStop.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <jpeglib.h>
// after jpeglib.h, whose configuration decides which of its codes exist
#include <jerror.h>

// libjpeg reports errors by long jumps. The functions that set a jump point keep only plain values
// in their frames, and the callbacks that jump hold no object with a destructor. A file that ends
// early is completed by the memory source with an end-of-image marker, as libjpeg does.

namespace ImageLib {

// The file being decoded, its warnings, and the first thing libjpeg said of it that the report
// names (an error, or a warning that part of the picture is lost or guessed); a fixed buffer, so
// that the jump out of the error callback leaves nothing to destroy.
struct JPGStream::Errors {
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    const char* file;
    DecoderWarnings warnings;
    char first[JMSG_LENGTH_MAX];
    // Some pixels are not the file's: lost data was filled in, or a colour transform was guessed.
    bool damaged;
    // libjpeg ran out of data before the picture's end and decoded the rest as grey.
    bool endedEarly;
    // A quit was asked: the decode ended unfinished, which is no fault of the file's.
    bool stopped;
};

namespace {

// A progressive picture needs about ten scans, and no sensible one more than some dozens. libjpeg
// works through each scan over the whole picture, so a small file of thousands of empty scans
// would hold a decoder for a minute.
constexpr int kMaxScans = 1000;

// The marker codes the scan count looks at (libjpeg keeps its table to itself).
enum : std::uint8_t {
    kTem = 0x01,
    kRst0 = 0xD0,
    kRst7 = 0xD7,
    kSoi = 0xD8,
    kEoi = 0xD9,
    kSos = 0xDA,
};

JPGStream::Errors* ErrorsOf(j_common_ptr info)
{
    return reinterpret_cast<JPGStream::Errors*>(info->err);
}

// Keeps the text for the report when it is the first the report names.
void KeepFirst(JPGStream::Errors* errors, const char* text)
{
    if (errors->first[0] == '\0')
        std::snprintf(errors->first, sizeof errors->first, "%s", text);
}

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    auto* errors = ErrorsOf(info);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    VORN_LOG("libjpeg: " << errors->file << ": " << text << "\n");
    KeepFirst(errors, text);
    std::longjmp(errors->jump, 1);
}

// Called between rows, and within each scan of a picture of several: a quit asked ends the decode.
void OnJpegProgress(j_common_ptr info)
{
    if (!vorn::thread::LoadStopRequested())
        return;
    auto* errors = ErrorsOf(info);
    errors->stopped = true;
    std::longjmp(errors->jump, 1);
}

} // namespace

bool JPGStream::WarningLosesPixels(int code)
{
    switch (code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

namespace {

// libjpeg's own handler passes on only the first warning of a picture; every one is classified
// here, so that a harmless warning cannot hide a damaging one after it, and the first few are
// logged. Trace messages are not wanted.
void OnJpegMessage(j_common_ptr info, int level)
{
    if (level > 0)
        return;
    auto* errors = ErrorsOf(info);
    const int code = info->err->msg_code;
    const bool damaging = level < 0 && JPGStream::WarningLosesPixels(code);
    if (level < 0)
        ++info->err->num_warnings;
    if (code == JWRN_JPEG_EOF)
        errors->endedEarly = true;
    errors->damaged = errors->damaged || damaging;
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    errors->warnings.Warn(text);
    if (damaging)
        KeepFirst(errors, text);
}

// quiet: the file's warnings are counted but not logged.
jpeg_error_mgr* InitErrors(JPGStream::Errors* errors, const vorn::Path& file, bool quiet)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors->manager);
    manager->error_exit = OnJpegError;
    manager->emit_message = OnJpegMessage;
    errors->progress = {};
    errors->progress.progress_monitor = OnJpegProgress;
    errors->file = file.c_str();
    errors->warnings = DecoderWarnings::For("libjpeg warning", errors->file, quiet);
    errors->first[0] = '\0';
    errors->damaged = false;
    errors->endedEarly = false;
    errors->stopped = false;
    return manager;
}

// What the report says of a file libjpeg refused or found damaged.
const char* CauseOf(const JPGStream::Errors& errors)
{
    return errors.first[0] != '\0' ? errors.first : "libjpeg could not read it";
}

void SetSource(jpeg_decompress_struct* info, const std::vector<std::uint8_t>& bytes)
{
    jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
}

// The scans of the file up to its end marker, counted to one past limit at most. Markers are found
// as libjpeg finds them: a 0xFF byte, the fill bytes after it skipped, then a code that is neither
// 0 (a data byte 0xFF) nor a restart; every other byte is a scan's data or skipped.
int CountScans(const std::vector<std::uint8_t>& bytes, int limit)
{
    const std::size_t size = bytes.size();
    int scans = 0;
    std::size_t at = 0;
    while (at < size && scans <= limit) {
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        std::size_t code = at + 1;
        while (code < size && bytes[code] == 0xFF)
            ++code;
        if (code >= size || bytes[code] == kEoi)
            break;
        const std::uint8_t marker = bytes[code];
        // Markers without a segment: a data byte, the start of image, the restarts, TEM.
        if (marker == 0 || marker == kSoi || marker == kTem || (marker >= kRst0 && marker <= kRst7)) {
            at = code + 1;
            continue;
        }
        if (code + 2 >= size)
            break;
        if (marker == kSos)
            ++scans;
        at = code + 1 + (std::size_t { bytes[code + 1] } << 8 | bytes[code + 2]);
    }
    return scans;
}

struct JpegHeader {
    JDIMENSION width;
    JDIMENSION height;
    int components;
};

// False, with what libjpeg said in errors, when the header cannot be read.
bool ReadJpegHeader(const std::vector<std::uint8_t>* bytes, JpegHeader* header, JPGStream::Errors* errors,
    const vorn::Path* file)
{
    jpeg_decompress_struct info {};
    // The decode reads the header again and logs its warnings.
    info.err = InitErrors(errors, *file, true);
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    SetSource(&info, *bytes);
    jpeg_read_header(&info, TRUE);
    jpeg_calc_output_dimensions(&info);
    header->width = info.output_width;
    header->height = info.output_height;
    header->components = info.output_components;
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

boost::intrusive_ptr<Quodle::Image::Stream> JPGStream::Open(
    PakFileHandle* file, unsigned flags, const vorn::Path& name)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(file, bytes))
        return nullptr;
    JpegHeader header {};
    JPGStream::Errors errors;
    if (!ReadJpegHeader(&bytes, &header, &errors, &name)) {
        ReportDamagedPicture(name, CauseOf(errors));
        return nullptr;
    }
    if (!CheckPictureSize(name, header.width, header.height))
        return nullptr;
    if (CountScans(bytes, kMaxScans) > kMaxScans) {
        ReportDamagedPicture(name, ("it has more than " + std::to_string(kMaxScans) + " scans").c_str());
        return nullptr;
    }
    int kind = StreamKind(flags);
    std::uint16_t format = StreamFormat(kind, header.components == 3);
    return new JPGStream(std::move(bytes), static_cast<std::int32_t>(header.width),
        static_cast<std::int32_t>(header.height), kind, format, name);
}

bool JPGStream::Read(Quodle::Image*, void* bits, unsigned flags)
{
    if (HasFailed())
        return false;
    JPGStream::Errors errors;
    const Decoded decoded = Decode(static_cast<std::uint8_t*>(bits), flags, &errors, !FirstDecode());
    errors.warnings.LogUnlisted();
    if (decoded == Decoded::kStopped)
        return false;
    mEndedEarly.store(errors.endedEarly, std::memory_order_relaxed);
    if (decoded == Decoded::kFailed)
        Fail(CauseOf(errors));
    else if (decoded == Decoded::kDamaged)
        ReportDamage(CauseOf(errors));
    return decoded != Decoded::kFailed && decoded != Decoded::kRefused;
}

JPGStream::Decoded JPGStream::Decode(
    std::uint8_t* target, unsigned flags, JPGStream::Errors* errors, bool quiet)
{
    jpeg_decompress_struct info {};
    info.err = InitErrors(errors, mName, quiet);
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&info);
        return errors->stopped ? Decoded::kStopped : Decoded::kFailed;
    }
    jpeg_create_decompress(&info);
    info.progress = &errors->progress;
    SetSource(&info, mBytes);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);

    unsigned aFormat = flags & Quodle::Image::PFxMASK;
    std::size_t width = info.output_width;
    int components = info.output_components;
    // Rows go straight into the target only when libjpeg's pixels are the target's pixels.
    if (aFormat == mFormat && components * 8 == Quodle::Image::BitsPerPixel(aFormat)) {
        std::size_t pitch = Quodle::Image::Pitch(static_cast<std::int32_t>(width), aFormat);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = target + info.output_scanline * pitch;
            jpeg_read_scanlines(&info, &row, 1);
        }
    } else {
        if (!(flags & kNoPrefill))
            std::memset(target, 0xFF,
                Quodle::Image::Pitch(static_cast<std::int32_t>(width), aFormat)
                    * std::size_t { info.output_height });
        // clang-format off
        bool rgba = QUODLE_IMAGE_CHECK(aFormat==Quodle::Image::PFxRGBA);
        // clang-format on
        if (!rgba) {
            jpeg_destroy_decompress(&info);
            return Decoded::kRefused;
        }
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
            static_cast<JDIMENSION>(width * components), 1);
        while (info.output_scanline < info.output_height) {
            auto* out = reinterpret_cast<std::uint32_t*>(target) + info.output_scanline * width;
            jpeg_read_scanlines(&info, row, 1);
            const JSAMPLE* in = row[0];
            for (std::size_t x = 0; x < width; ++x, in += components) {
                if (mKind == 0)
                    out[x] = (out[x] & 0x00FFFFFFu) | (std::uint32_t { in[0] } << 24);
                else if (components >= 3)
                    out[x] = 0xFF000000u | (std::uint32_t { in[0] } << 16) | (std::uint32_t { in[1] } << 8)
                        | in[2];
                else
                    out[x] = 0xFF000000u | (std::uint32_t { in[0] } * 0x010101u);
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return errors->damaged ? Decoded::kDamaged : Decoded::kWhole;
}

} // namespace ImageLib

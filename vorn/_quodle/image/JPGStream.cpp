#include "vorn/_quodle/image/JPGStream.h"

#include "vorn/_quodle/image/ImageCheck.h"
#include "vorn/_quodle/image/ImageLib.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include <jpeglib.h>
#include <jerror.h>

// libjpeg reports errors by long jumps. The functions that set a jump point keep only plain values
// in their frames, and the callbacks that jump hold no object with a destructor. A file that ends
// early is completed by the memory source with an end-of-image marker, as libjpeg does.

namespace ImageLib {

// The file being decoded and the first thing libjpeg said of it that the report names (an error,
// or a warning that part of the picture is lost or guessed); a fixed buffer, so that the jump out
// of the error callback leaves nothing to destroy.
struct JPGStream::Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    const char* file;
    char first[JMSG_LENGTH_MAX];
    // Some pixels are not the file's: lost data was filled in, or a colour transform was guessed.
    bool damaged;
    // libjpeg ran out of data before the picture's end and decoded the rest as grey.
    bool endedEarly;
};

namespace {

// Logs what libjpeg said; a text the report names is kept when it is the first such.
void LogJpegMessage(j_common_ptr info, const char* kind, bool named)
{
    auto* errors = reinterpret_cast<JPGStream::Errors*>(info->err);
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    VORN_LOG(kind << errors->file << ": " << text << "\n");
    if (named && errors->first[0] == '\0')
        std::snprintf(errors->first, sizeof errors->first, "%s", text);
}

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    LogJpegMessage(info, "libjpeg: ", true);
    std::longjmp(reinterpret_cast<JPGStream::Errors*>(info->err)->jump, 1);
}

// The warnings after which some pixels are not the file's: data lost or skipped and filled in, a
// progression that leaves coefficients unknown, or a colour transform guessed. The others (a JFIF
// revision it does not know, a damaged ICC profile, which is not applied) change no pixel.
bool LosesPixels(int code)
{
    switch (code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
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

// libjpeg's own handler passes on only the first warning of a picture; every one is looked at
// here, so that a harmless warning cannot hide a damaging one after it. Trace messages are not
// wanted.
void OnJpegMessage(j_common_ptr info, int level)
{
    if (level > 0)
        return;
    auto* errors = reinterpret_cast<JPGStream::Errors*>(info->err);
    const int code = info->err->msg_code;
    const bool damaging = level < 0 && LosesPixels(code);
    if (level < 0)
        ++info->err->num_warnings;
    if (code == JWRN_JPEG_EOF)
        errors->endedEarly = true;
    errors->damaged = errors->damaged || damaging;
    LogJpegMessage(info, "libjpeg warning: ", damaging);
}

jpeg_error_mgr* InitErrors(JPGStream::Errors* errors, const vorn::Path& file)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors->manager);
    manager->error_exit = OnJpegError;
    manager->emit_message = OnJpegMessage;
    errors->file = file.c_str();
    errors->first[0] = '\0';
    errors->damaged = false;
    errors->endedEarly = false;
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
    info.err = InitErrors(errors, *file);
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
    const Decoded decoded = Decode(static_cast<std::uint8_t*>(bits), flags, &errors);
    mEndedEarly.store(errors.endedEarly, std::memory_order_relaxed);
    if (decoded == Decoded::kFailed)
        Fail(CauseOf(errors));
    else if (decoded == Decoded::kDamaged)
        ReportDamage(CauseOf(errors));
    return decoded != Decoded::kFailed && decoded != Decoded::kRefused;
}

JPGStream::Decoded JPGStream::Decode(std::uint8_t* target, unsigned flags, JPGStream::Errors* errors)
{
    jpeg_decompress_struct info {};
    info.err = InitErrors(errors, mName);
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&info);
        return Decoded::kFailed;
    }
    jpeg_create_decompress(&info);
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

#include "vorn/_quodle/image/PNGStream.h"

#include "vorn/_quodle/image/DecoderWarnings.h"
#include "vorn/_quodle/image/ImageCheck.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/thread/LoadStop.h"

#include <png.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// libpng reports errors by long jumps. The functions that set a jump point keep only plain values
// in their frames, and the callbacks that jump hold no object with a destructor.

namespace ImageLib {

namespace {

std::atomic<std::int64_t> gPngInUse { 0 };
std::atomic<std::int64_t> gPngPeak { 0 };

// Each block starts with its size, padded to keep the block aligned.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

png_voidp PngAlloc(png_structp, png_alloc_size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    std::int64_t inUse
        = gPngInUse.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = gPngPeak.load();
    while (inUse > peak && !gPngPeak.compare_exchange_weak(peak, inUse)) { }
    return block + kBlockHeader;
}

void PngFree(png_structp, png_voidp memory)
{
    if (memory == nullptr)
        return;
    auto* block = static_cast<unsigned char*>(memory) - kBlockHeader;
    gPngInUse.fetch_sub(static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block)));
    std::free(block);
}

// The bytes a reader reads, the file they came from, and what went wrong with them: the first
// error, for the report (a fixed buffer, so that the jump out of the error callback leaves nothing
// to destroy), and the warnings, which change no pixel.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
    const char* file;
    DecoderWarnings warnings;
    bool ranOut;
    char error[128];
};

// quiet: the warnings are counted, not logged.
PngSource SourceOf(const std::vector<std::uint8_t>& bytes, const vorn::Path& file, bool quiet)
{
    return { bytes.data(), bytes.size(), 0, file.c_str(),
        DecoderWarnings::For("libpng warning", file.c_str(), quiet), false, {} };
}

// What the report says of a file libpng refused.
const char* CauseOf(const PngSource& source)
{
    if (source.ranOut)
        return "the file ends before its picture does";
    return source.error[0] != '\0' ? source.error : "libpng could not read it";
}

void RecordPngError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    VORN_LOG("libpng: " << source->file << ": " << message << "\n");
    if (source->error[0] == '\0')
        std::snprintf(source->error, sizeof source->error, "%s", message);
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    RecordPngError(png, message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp png, png_const_charp message)
{
    static_cast<PngSource*>(png_get_error_ptr(png))->warnings.Warn(message);
}

// Chunks that libpng reads whole into a buffer of their declared length, with no bound, and that no
// picture needs: skipped unread, or a file of a hundred bytes that declares a chunk of 2 GB has it
// allocated and cleared before the read fails.
constexpr png_byte kSkippedChunks[] = "iCCP\0sPLT\0tEXt\0zTXt\0iTXt\0pCAL\0sCAL\0eXIf";
constexpr int kSkippedChunkCount = sizeof kSkippedChunks / 5;

void ReadFromMemory(png_structp png, png_bytep out, std::size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->size - source->position < count) {
        source->ranOut = true;
        png_error(png, "Read Error");
    }
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// A reader over the source and its info struct; false, with nothing to free, when either cannot be
// made.
bool CreateReader(PngSource* source, png_structp* png, png_infop* info)
{
    *png = png_create_read_struct_2(
        PNG_LIBPNG_VER_STRING, source, OnPngError, OnPngWarning, nullptr, PngAlloc, PngFree);
    if (*png == nullptr)
        return false;
    png_set_read_fn(*png, source, ReadFromMemory);
    png_set_keep_unknown_chunks(*png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    *info = png_create_info_struct(*png);
    if (*info == nullptr) {
        png_destroy_read_struct(png, nullptr, nullptr);
        return false;
    }
    return true;
}

struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    int colourType;
};

bool ReadPngHeader(PngSource* source, PngHeader* header)
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!CreateReader(source, &png, &info))
        return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->colourType = png_get_color_type(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Between rows: a quit asked ends the decode. No error is kept, so nothing is reported.
void StopWhenAsked(png_structp png)
{
    if (vorn::thread::LoadStopRequested())
        png_longjmp(png, 1);
}

// Puts the first byte of each of the row's pixels into the alpha byte of the target's pixels.
void MergeAlphaRow(const unsigned char* row, int channels, std::uint32_t* target, std::int32_t width)
{
    for (std::int32_t x = 0; x < width; ++x)
        target[x] = (target[x] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(row[x * channels]) << 24);
}

} // namespace

// What a decode needs and leaves behind; the caller frees the row buffer, also after a jump.
struct PNGStream::Decoding {
    PngSource source;
    std::uint8_t* target;
    unsigned flags;
    unsigned char* rows;
};

boost::intrusive_ptr<Quodle::Image::Stream> PNGStream::Open(
    PakFileHandle* file, unsigned flags, const vorn::Path& name)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(file, bytes))
        return nullptr;
    // The decode reads the header again and logs its warnings.
    PngSource source = SourceOf(bytes, name, true);
    PngHeader header {};
    if (!ReadPngHeader(&source, &header)) {
        ReportDamagedPicture(name, CauseOf(source));
        return nullptr;
    }
    if (!CheckPictureSize(name, header.width, header.height))
        return nullptr;
    int kind = StreamKind(flags);
    std::uint16_t format = StreamFormat(kind, (header.colourType & PNG_COLOR_MASK_COLOR) != 0);
    return new PNGStream(std::move(bytes), static_cast<std::int32_t>(header.width),
        static_cast<std::int32_t>(header.height), kind, format, name);
}

bool PNGStream::Read(Quodle::Image*, void* bits, unsigned flags)
{
    if (HasFailed())
        return false;
    Decoding decode { SourceOf(mBytes, mName, !FirstDecode()), static_cast<std::uint8_t*>(bits), flags,
        nullptr };
    bool decoded = Decode(&decode);
    std::free(decode.rows);
    decode.source.warnings.LogUnlisted();
    if (!decoded && decode.source.error[0] != '\0')
        Fail(CauseOf(decode.source));
    return decoded;
}

bool PNGStream::Decode(Decoding* decode)
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!CreateReader(&decode->source, &png, &info))
        return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_info(png, info);
    std::int32_t width = static_cast<std::int32_t>(png_get_image_width(png, info));
    std::int32_t height = static_cast<std::int32_t>(png_get_image_height(png, info));
    unsigned aFormat = decode->flags & Quodle::Image::PFxMASK;
    // clang-format off
    bool fits = QUODLE_IMAGE_CHECK(width==mWidth && height==mHeight);
    // clang-format on
    if (fits && !(decode->flags & kNoPrefill))
        std::memset(
            decode->target, 0xFF, Quodle::Image::Pitch(width, aFormat) * static_cast<std::size_t>(height));
    // clang-format off
    fits = fits && QUODLE_IMAGE_CHECK(aFormat==Quodle::Image::PFxRGBA);
    // clang-format on
    if (!fits) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    // Palettes, low bit depths and transparency chunks become 8-bit channels; so do 16-bit ones,
    // which would otherwise write 8-byte pixels into 4-byte ones.
    png_set_expand(png);
    png_set_strip_16(png);
    int passes = png_set_interlace_handling(png);
    std::size_t pitch = static_cast<std::size_t>(width) * 4;
    if (mKind != 0) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != pitch)
            png_error(png, "Unexpected row size");
        for (int pass = 0; pass < passes; ++pass) {
            for (std::int32_t y = 0; y < height; ++y) {
                StopWhenAsked(png);
                png_read_row(png, decode->target + y * pitch, nullptr);
            }
        }
    } else {
        png_set_strip_alpha(png);
        png_read_update_info(png, info);
        std::size_t rowBytes = png_get_rowbytes(png, info);
        int channels = png_get_channels(png, info);
        // An interlaced file refines every row in each pass, so each row needs its own buffer.
        std::size_t rowCount = passes > 1 ? static_cast<std::size_t>(height) : 1;
        decode->rows = static_cast<unsigned char*>(std::malloc(rowBytes * rowCount));
        if (decode->rows == nullptr)
            png_error(png, "Out of memory");
        for (int pass = 0; pass < passes; ++pass) {
            for (std::int32_t y = 0; y < height; ++y) {
                StopWhenAsked(png);
                unsigned char* row = decode->rows + (passes > 1 ? y * rowBytes : 0);
                png_read_row(png, row, nullptr);
                if (pass == passes - 1)
                    MergeAlphaRow(
                        row, channels, reinterpret_cast<std::uint32_t*>(decode->target + y * pitch), width);
            }
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::int64_t PNGStream::MemoryInUse()
{
    return gPngInUse.load();
}

std::int64_t PNGStream::MemoryPeak()
{
    return gPngPeak.load();
}

} // namespace ImageLib

/*
 * Provides the Win32 cursor calls on top of SDL. Cursor files are decoded from bytes into ARGB
 * images, with an animated file reduced to its first frame, and CreateColorCursor turns such an
 * image into a handle; system cursors and two-plane bitmaps become handles more directly. A handle
 * stays valid even where no SDL cursor could be made. Which cursor is current and how often it was
 * hidden are kept in two globals, and each change to them goes through ApplyCursor to reach SDL.
 */
#include "compat/win32/WinCursor.h"

#include "compat/win32/WinText.h"
#include "compat/win32/WinWindow.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

struct HCURSOR__ {
    SDL_Cursor* sdl = nullptr; // null where the display has no cursors
    // Set for the system cursors of LoadCursorW, which DestroyCursor leaves alone because other
    // callers hold the same handle.
    bool shared = false;
};

namespace {

// Null means that no cursor is shown, whatever the count below says.
HCURSOR gCurrent = nullptr;
// The cursor is visible from 0 upwards, so two calls to hide it need two calls to show it again.
int gShowCount = 0;

void ApplyCursor()
{
    // Before SDL's video is up the state is only remembered; a later call to this function applies
    // it.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // A handle without an SDL cursor leaves SDL's present image in place and still counts as a
    // cursor for visibility.
    if (gCurrent && gCurrent->sdl)
        SDL_SetCursor(gCurrent->sdl);
    SDL_ShowCursor(gCurrent && gShowCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

HCURSOR Wrap(SDL_Cursor* sdl, bool shared)
{
    // The handle is made even for a null SDL cursor, so callers can tell a display without cursors
    // from a failed load, which gives a null handle.
    auto* cursor = new HCURSOR__;
    cursor->sdl = sdl;
    cursor->shared = shared;
    return cursor;
}

// Little-endian reads that fail instead of running past the data.
class Bytes {
public:
    // Borrows the data, which has to outlive this object. Only Has checks bounds; the U reads
    // index directly, so a caller has to establish the range with Has first.
    explicit Bytes(std::string_view data)
        : mData(data)
    {
    }
    bool Has(std::size_t offset, std::size_t count) const
    {
        // Subtracts instead of adding, so a huge count cannot wrap: with 100 bytes, offset 90 and
        // count 0xFFFFFFFF, the count is compared with 10 and refused.
        return offset <= mData.size() && count <= mData.size() - offset;
    }
    // The cast to unsigned char keeps a byte such as 0xFF at 255 instead of extending its sign.
    std::uint32_t U8(std::size_t offset) const { return static_cast<unsigned char>(mData[offset]); }
    std::uint32_t U16(std::size_t offset) const { return U8(offset) | (U8(offset + 1) << 8); }
    std::uint32_t U32(std::size_t offset) const { return U16(offset) | (U16(offset + 2) << 16); }
    std::string_view Sub(std::size_t offset, std::size_t count) const { return mData.substr(offset, count); }
    std::size_t Size() const { return mData.size(); }

private:
    std::string_view mData;
};

std::uint32_t Opaque(std::uint32_t bgr)
{
    // Bitmap bytes 30 20 10 00 (blue, green, red, unused) read as 0x00102030, which already has
    // the channel order of ARGB; only the alpha has to be set.
    return 0xFF000000u | (bgr & 0x00FFFFFFu);
}

// A device-independent bitmap of a cursor: the colour (XOR) image over the AND mask, both
// stored bottom row first, each twice as high in the header as the cursor is.
std::optional<compat::CursorImage> DecodeBitmap(std::string_view data, int hotX, int hotY)
{
    Bytes b(data);
    if (!b.Has(0, 40))
        return std::nullopt;
    const std::uint32_t headerSize = b.U32(0);
    const auto width = static_cast<std::int32_t>(b.U32(4));
    const auto doubledHeight = static_cast<std::int32_t>(b.U32(8));
    const std::uint32_t bpp = b.U16(14);
    const std::uint32_t compression = b.U32(16);
    const std::uint32_t colorsUsed = b.U32(32);
    // A header height of 64 means a cursor 32 high. A negative height, which marks rows stored top
    // first, is refused below, as are sizes above 256.
    const int height = doubledHeight / 2;
    if (headerSize < 40 || compression != 0 || width < 1 || width > 256 || height < 1 || height > 256)
        return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return std::nullopt;
    // Zero colours used means the full palette for the depth, such as 16 entries at 4 bits per
    // pixel. Deeper images are read without one.
    const std::uint32_t paletteSize = bpp <= 8 ? (colorsUsed ? colorsUsed : 1u << bpp) : 0;
    if (paletteSize > 256)
        return std::nullopt;
    const std::size_t paletteOffset = headerSize;
    const std::size_t colorOffset = paletteOffset + 4 * std::size_t(paletteSize);
    // Rows are padded to 4 bytes: 32 pixels at 4 bits take 16 bytes, and the one-bit mask row of
    // the same width takes 4.
    const std::size_t colorStride = (std::size_t(width) * bpp + 31) / 32 * 4;
    const std::size_t maskOffset = colorOffset + colorStride * height;
    const std::size_t maskStride = (std::size_t(width) + 31) / 32 * 4;
    // The pixel loop reads the palette and colour rows without further checks and relies on this
    // one.
    if (!b.Has(paletteOffset, colorOffset - paletteOffset) || !b.Has(colorOffset, colorStride * height))
        return std::nullopt;
    // 32-bit images carry their own alpha and may come without a mask.
    const bool hasMask = b.Has(maskOffset, maskStride * height);
    if (!hasMask && bpp != 32)
        return std::nullopt;

    compat::CursorImage image;
    image.width = width;
    image.height = height;
    // A hot spot outside the image is moved to its edge: 40 in a cursor 32 wide becomes 31.
    image.hotX = std::clamp(hotX, 0, width - 1);
    image.hotY = std::clamp(hotY, 0, height - 1);
    image.argb.resize(std::size_t(width) * height);
    std::vector<bool> maskBits(image.argb.size());
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Turns the image upright: row 0 of the result comes from the last stored row.
        const std::size_t row = colorOffset + colorStride * (height - 1 - y);
        const std::size_t maskRow = maskOffset + maskStride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            if (bpp == 32) {
                pixel = b.U32(row + 4 * x);
                anyAlpha = anyAlpha || (pixel >> 24) != 0;
            } else if (bpp == 24) {
                // Read as two bytes and one, since a four-byte read could run past the end at the
                // last pixel.
                pixel = b.U16(row + 3 * x) | (b.U8(row + 3 * x + 2) << 16);
            } else {
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits per pixel, x
                // = 3 gives bit 12: the second byte, shifted by 0, so its low half. An index
                // beyond the palette gives black.
                const std::size_t bit = std::size_t(x) * bpp;
                const std::uint32_t byte = b.U8(row + bit / 8);
                const std::uint32_t index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                pixel = index < paletteSize ? b.U32(paletteOffset + 4 * index) : 0;
            }
            const std::size_t at = std::size_t(y) * width + x;
            image.argb[at] = pixel;
            maskBits[at] = hasMask && ((b.U8(maskRow + x / 8) >> (7 - x % 8)) & 1);
        }
    }
    // A 32-bit image with an alpha channel needs no mask; every other image is opaque where the
    // mask is clear, and where it is set transparent, or black for the pixels that would invert.
    if (!anyAlpha) {
        // A 32-bit image whose alpha is zero throughout comes here too; without a mask its bits
        // are all clear, so it ends up fully opaque.
        for (std::size_t at = 0; at < image.argb.size(); ++at) {
            std::uint32_t& pixel = image.argb[at];
            if (!maskBits[at])
                pixel = Opaque(pixel);
            else
                pixel = (pixel & 0x00FFFFFFu) ? 0xFF000000u : 0;
        }
    }
    return image;
}

// An icon directory (".cur", type 2, with hot spots; ".ico", type 1, without); the largest
// image is taken.
std::optional<compat::CursorImage> DecodeDirectory(std::string_view data)
{
    Bytes b(data);
    if (!b.Has(0, 6) || b.U16(0) != 0 || (b.U16(2) != 1 && b.U16(2) != 2))
        return std::nullopt;
    const bool isCursor = b.U16(2) == 2;
    const std::uint32_t count = b.U16(4);
    // The entries of 16 bytes follow the 6-byte header; checking them all at once covers the reads
    // in the loop.
    if (count == 0 || !b.Has(6, 16 * std::size_t(count)))
        return std::nullopt;
    std::size_t best = 0;
    std::uint32_t bestArea = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * std::size_t(i);
        // The size is stored in one byte, where 0 stands for 256. Among images of equal area the
        // first is kept.
        const std::uint32_t w = b.U8(entry) ? b.U8(entry) : 256;
        const std::uint32_t h = b.U8(entry + 1) ? b.U8(entry + 1) : 256;
        if (w * h > bestArea) {
            bestArea = w * h;
            best = entry;
        }
    }
    const std::uint32_t size = b.U32(best + 8);
    const std::uint32_t offset = b.U32(best + 12);
    // Offset and size come from the file, so they are checked before the slice is cut; the bitmap
    // decoder then sees that one image only.
    if (!b.Has(offset, size))
        return std::nullopt;
    // In an icon these two fields hold other values than a hot spot, so 0, 0 is used.
    const int hotX = isCursor ? static_cast<int>(b.U16(best + 4)) : 0;
    const int hotY = isCursor ? static_cast<int>(b.U16(best + 6)) : 0;
    return DecodeBitmap(b.Sub(offset, size), hotX, hotY);
}

// The first frame of an animated cursor: RIFF "ACON" holding a "LIST" of type "fram" whose
// "icon" chunks are icon directories.
std::optional<compat::CursorImage> DecodeAnimated(std::string_view data)
{
    Bytes b(data);
    // Skips "RIFF", the size and "ACON", which the caller has already checked.
    std::size_t offset = 12;
    while (b.Has(offset, 8)) {
        const std::string_view id = b.Sub(offset, 4);
        const std::uint32_t size = b.U32(offset + 4);
        if (!b.Has(offset + 8, size))
            return std::nullopt;
        if (id == "LIST" && size >= 4 && b.Sub(offset + 8, 4) == "fram") {
            // Starts past "LIST", its size and "fram". The test for a size of at least 4
            // guarantees that this is not beyond end.
            std::size_t inner = offset + 12;
            const std::size_t end = offset + 8 + size;
            while (inner + 8 <= end) {
                const std::uint32_t innerSize = b.U32(inner + 4);
                if (innerSize > end - inner - 8)
                    return std::nullopt;
                // The first icon decides: if it cannot be decoded, later frames are not tried.
                if (b.Sub(inner, 4) == "icon")
                    return DecodeDirectory(b.Sub(inner + 8, innerSize));
                // Chunks are padded to an even length, so one of 5 bytes moves on by 8 + 5 + 1 =
                // 14.
                inner += 8 + innerSize + (innerSize & 1);
            }
            return std::nullopt;
        }
        offset += 8 + std::size_t(size) + (size & 1);
    }
    return std::nullopt;
}

} // namespace

namespace compat {

std::optional<CursorImage> DecodeCursorFile(std::string_view bytes)
{
    // The format is told by content, not by file name. Whatever is not an animated cursor goes to
    // the directory decoder, which checks its own header.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "ACON")
        return DecodeAnimated(bytes);
    return DecodeDirectory(bytes);
}

HCURSOR CreateColorCursor(const CursorImage& image)
{
    // SDL will read width times height pixels from the array, so a size that disagrees is refused.
    if (image.width < 1 || image.height < 1 || image.argb.size() != std::size_t(image.width) * image.height)
        return nullptr;
    SDL_Cursor* sdl = nullptr;
    if (EnsureVideo()) {
        // SDL copies the pixels; the surface only lends them.
        SDL_Surface* surface
            = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.argb.data()), image.width,
                image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            // The cursor is made while the pixels are still there; after that the surface is no
            // longer needed. If either step fails, the handle is still returned, with no SDL
            // cursor in it.
            sdl = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
            SDL_FreeSurface(surface);
        }
    }
    return Wrap(sdl, false);
}

} // namespace compat

HCURSOR LoadCursorW(HINSTANCE, const char16_t* name)
{
    static const std::map<std::uintptr_t, SDL_SystemCursor> kSystem = {
        { 32512, SDL_SYSTEM_CURSOR_ARROW },
        { 32513, SDL_SYSTEM_CURSOR_IBEAM },
        { 32514, SDL_SYSTEM_CURSOR_WAIT },
        { 32515, SDL_SYSTEM_CURSOR_CROSSHAIR },
        { 32516, SDL_SYSTEM_CURSOR_ARROW },
        { 32642, SDL_SYSTEM_CURSOR_SIZENWSE },
        { 32643, SDL_SYSTEM_CURSOR_SIZENESW },
        { 32644, SDL_SYSTEM_CURSOR_SIZEWE },
        { 32645, SDL_SYSTEM_CURSOR_SIZENS },
        { 32646, SDL_SYSTEM_CURSOR_SIZEALL },
        { 32648, SDL_SYSTEM_CURSOR_NO },
        { 32649, SDL_SYSTEM_CURSOR_HAND },
        { 32650, SDL_SYSTEM_CURSOR_WAITARROW },
    };
    // One handle per system cursor for the life of the process, as on Windows; never torn down,
    // since cursors may still be in use while static objects are destroyed.
    static auto& loaded = *new std::map<std::uintptr_t, HCURSOR>;
    // The name is taken as a number and never read as a string, so a pointer to a real name
    // matches no entry and gives null.
    auto id = reinterpret_cast<std::uintptr_t>(name);
    auto system = kSystem.find(id);
    if (system == kSystem.end())
        return nullptr;
    // The first request for an id adds a null entry, which is then filled; later requests get that
    // same handle.
    HCURSOR& cursor = loaded[id];
    if (!cursor)
        cursor = Wrap(compat::EnsureVideo() ? SDL_CreateSystemCursor(system->second) : nullptr, true);
    return cursor;
}

HCURSOR CreateCursor(
    HINSTANCE, int hotX, int hotY, int width, int height, const void* andPlane, const void* xorPlane)
{
    if (width < 1 || height < 1 || width > 256 || height > 256 || !andPlane || !xorPlane)
        return nullptr;
    // Windows rows are padded to 16 bits; SDL wants whole bytes, so the width is rounded up to 8
    // with transparent pixels.
    const int stride = (width + 15) / 16 * 2;
    // A width of 20 gives source rows of 4 bytes and an SDL width of 24 in rows of 3 bytes. The 4
    // added columns keep their zero bits in both planes, which makes them transparent.
    const int sdlWidth = (width + 7) / 8 * 8;
    const int sdlStride = sdlWidth / 8;
    const auto* andBits = static_cast<const Uint8*>(andPlane);
    const auto* xorBits = static_cast<const Uint8*>(xorPlane);
    std::vector<Uint8> data(std::size_t(sdlStride) * height, 0);
    std::vector<Uint8> mask(std::size_t(sdlStride) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int bit = 7 - x % 8;
            // The AND and XOR bits map as follows: 0 and 0 give black, 0 and 1 white, 1 and 0
            // transparent, 1 and 1 inverted. Equal bits therefore set data, and a clear AND bit
            // sets mask.
            const bool a = (andBits[y * stride + x / 8] >> bit) & 1;
            const bool o = (xorBits[y * stride + x / 8] >> bit) & 1;
            // SDL: data 1 mask 1 black, 0/1 white, 0/0 transparent, 1/0 inverted.
            if (a == o)
                data[std::size_t(y) * sdlStride + x / 8] |= Uint8(1u << bit);
            if (!a)
                mask[std::size_t(y) * sdlStride + x / 8] |= Uint8(1u << bit);
        }
    }
    // The hot spot is held to the width asked for, not the rounded one, so it cannot land in the
    // padding.
    SDL_Cursor* sdl = compat::EnsureVideo() ? SDL_CreateCursor(data.data(), mask.data(), sdlWidth, height,
                          std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1))
                                            : nullptr;
    return Wrap(sdl, false);
}

HCURSOR LoadCursorFromFileW(const char16_t* path)
{
    if (!path)
        return nullptr;
    std::ifstream file(compat::ToSystemPath(path), std::ios::binary);
    if (!file)
        return nullptr;
    // Cursor files are small; a file above a megabyte is not one.
    std::string bytes;
    bytes.resize(1 << 20);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Cuts the buffer to what was read; a short read sets the stream's fail state, which is
    // expected here. A longer file is cut at the limit, and the decoder refuses it if an image it
    // needs lies beyond that.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    auto image = compat::DecodeCursorFile(bytes);
    return image ? compat::CreateColorCursor(*image) : nullptr;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    if (!cursor)
        return FALSE;
    // Reports success without freeing anything, so the handle stays usable.
    if (cursor->shared)
        return TRUE;
    // The current cursor is dropped and hidden before it is freed, or GetCursor and the next
    // SetCursor would hand out a dead pointer.
    if (gCurrent == cursor) {
        gCurrent = nullptr;
        ApplyCursor();
    }
    if (cursor->sdl)
        SDL_FreeCursor(cursor->sdl);
    delete cursor;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    // The old handle is returned so that the caller can put it back later; passing null hides the
    // cursor.
    HCURSOR previous = gCurrent;
    gCurrent = cursor;
    ApplyCursor();
    return previous;
}

HCURSOR GetCursor()
{
    return gCurrent;
}

int ShowCursor(BOOL show)
{
    // Returns the new count: from 0, hiding gives -1 and showing again gives 0, at which the
    // cursor is visible once more.
    gShowCount += show ? 1 : -1;
    ApplyCursor();
    return gShowCount;
}

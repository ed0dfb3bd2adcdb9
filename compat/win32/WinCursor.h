#pragma once

// Mouse cursors over SDL cursors. Without a display, or on one that has no cursors, the handles
// still exist and every call succeeds as far as it can: the cursor just is not seen.

#include "compat/win32/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

inline const char16_t* MAKEINTRESOURCEW(WORD id)
{
    return reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(id));
}

// System cursors.
inline const char16_t* const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline const char16_t* const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline const char16_t* const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline const char16_t* const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline const char16_t* const IDC_UPARROW = MAKEINTRESOURCEW(32516);
inline const char16_t* const IDC_SIZENWSE = MAKEINTRESOURCEW(32642);
inline const char16_t* const IDC_SIZENESW = MAKEINTRESOURCEW(32643);
inline const char16_t* const IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline const char16_t* const IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline const char16_t* const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline const char16_t* const IDC_NO = MAKEINTRESOURCEW(32648);
inline const char16_t* const IDC_HAND = MAKEINTRESOURCEW(32649);
inline const char16_t* const IDC_APPSTARTING = MAKEINTRESOURCEW(32650);

// A system cursor (instance null, name one of the IDC_ values); the handle is shared and
// DestroyCursor leaves it alone. Null for names that are not system cursors.
HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name);
// A monochrome cursor from Windows' two planes, rows padded to 16 bits: AND 0 with XOR 0 is
// black, 0/1 white, 1/0 transparent, 1/1 inverts the screen (black where that cannot be done).
HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void* andPlane,
    const void* xorPlane);
// A cursor from a ".cur" or ".ani" file (an animated cursor shows its first frame). Null when the
// file cannot be read or is not a cursor this reader knows (bitmap images of 1, 4, 8, 24 or 32 bits).
HCURSOR LoadCursorFromFileW(const char16_t* path);
BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous cursor; null shows no cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display count: the cursor shows while it is 0 or more. Returns the new count.
int ShowCursor(BOOL show);

namespace compat {

struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> argb; // rows top to bottom, straight alpha
};

// A colour cursor from 0xAARRGGBB pixels, rows top to bottom.
HCURSOR CreateColorCursor(const CursorImage& image);

// Reads the first image of a ".cur" or ".ani" file; nothing for malformed or unknown data.
std::optional<CursorImage> DecodeCursorFile(std::string_view bytes);

} // namespace compat

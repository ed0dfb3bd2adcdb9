/*
 * Fills a fixed table of system cursors when constructed and takes the windows down in an order
 * that keeps the application out of their last messages. Ten cursors are loaded from the system
 * and the dragging hand is drawn here as a pair of bit masks. Each window's user data is cleared
 * before DestroyWindow, which sends messages while it runs.
 */
#include "vorn/_platform/AppPlatform.h"

#include "compat/win32/WinCursor.h"
#include "compat/win32/WinWindow.h"

#include <array>
#include <cstdint>

namespace Quodle {

namespace {

constexpr int kHandSize = 32;

// The open hand of the dragging cursor, with spread fingers: a palm, four fingers and a thumb.
bool InsideHand(int x, int y)
{
    struct Box {
        int left, top, right, bottom;
    };
    static constexpr Box kParts[] = {
        { 10, 14, 24, 27 }, // palm
        { 10, 5, 12, 15 }, { 14, 3, 16, 15 }, { 18, 4, 20, 15 }, { 22, 7, 24, 15 }, // fingers
        { 5, 15, 10, 20 }, // thumb
    };
    for (const Box& b : kParts) {
        // Right and bottom edges are exclusive: the palm covers x 10 to 23 and y 14 to 26.
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
            return true;
    }
    return false;
}

// Black outline around a white hand; everything else shows the screen.
HCURSOR MakeDraggingCursor()
{
    constexpr int kRowBytes = kHandSize / 8;
    std::array<std::uint8_t, kRowBytes * kHandSize> andPlane {};
    std::array<std::uint8_t, kRowBytes * kHandSize> xorPlane {};
    for (int y = 0; y < kHandSize; ++y) {
        for (int x = 0; x < kHandSize; ++x) {
            bool inside = InsideHand(x, y);
            bool rim = !inside
                && (InsideHand(x - 1, y) || InsideHand(x + 1, y) || InsideHand(x, y - 1)
                    || InsideHand(x, y + 1));
            const int byte = y * kRowBytes + x / 8;
            // The leftmost pixel is the highest bit: x 10 lands in the row's second byte as 0x20.
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            if (inside)
                xorPlane[byte] |= bit;
            else if (!rim)
                andPlane[byte] |= bit;
        }
    }
    // The hot spot (15, 10) lies on the second finger.
    return CreateCursor(nullptr, 15, 10, kHandSize, kHandSize, andPlane.data(), xorPlane.data());
}

} // namespace

AppPlatform::AppPlatform()
{
    // The position is the cursor's index; the null at index 2 selects the drawn hand.
    const char16_t* const kShapes[kSystemCursorCount] = { IDC_ARROW, IDC_HAND, nullptr, IDC_IBEAM, IDC_NO,
        IDC_SIZEALL, IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_WAIT };
    for (int i = 0; i < kSystemCursorCount; ++i) {
        HCURSOR handle = kShapes[i] ? LoadCursorW(nullptr, kShapes[i]) : MakeDraggingCursor();
        mCursors[i] = new vorn::WinCursor(handle);
    }
}

AppPlatform::~AppPlatform()
{
    DestroyMainWindow();
    if (mInvisWindow) {
        SetWindowLongPtrW(mInvisWindow, GWL_USERDATA, 0);
        DestroyWindow(mInvisWindow);
        mInvisWindow = nullptr;
    }
    mQueue.Clear();
}

void AppPlatform::HideSystemCursor()
{
    SetCursor(nullptr);
}

void AppPlatform::DestroyMainWindow()
{
    if (!mMainWindow)
        return;
    HWND window = mMainWindow;
    // Cleared first, so a nested call finds nothing left to destroy.
    mMainWindow = nullptr;
    SetWindowLongPtrW(window, GWL_USERDATA, 0);
    DestroyWindow(window);
}

} // namespace Quodle

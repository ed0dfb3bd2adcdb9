/*
 * Translates one SDL event at a time into zero or more window messages, appended to the caller's
 * list. Translate picks a handler by event type; the handler finds the target window, packs the
 * parameters and pushes the messages. State carries over between events: key events record the
 * modifiers that later text and mouse messages use, mouse events keep the held buttons, and a drop
 * gathers its files until it ends. Events must therefore arrive in the order SDL reported them.
 */
#include "compat/win32/EventTranslator.h"

#include "compat/win32/WinDropFiles.h"
#include "compat/win32/WinKeyboard.h"
#include "compat/win32/WinText.h"
#include "compat/win32/WinWindow.h"
#include "compat/win32/WinWindowRecord.h"

#include <SDL.h>

#include <algorithm>

namespace compat {

namespace {

constexpr LPARAM kPreviousDown = LPARAM(1) << 30;
constexpr LPARAM kContextAlt = LPARAM(1) << 29;
// Shifted as unsigned, since bit 31 is the sign bit where LPARAM has 32 bits.
constexpr LPARAM kReleased = static_cast<LPARAM>(static_cast<std::uintptr_t>(1) << 31);

// Falls back to the active window when the id names none of ours. The result may still be null, so
// callers test it.
HWND KeyboardTarget(unsigned windowId)
{
    HWND window = WindowOfSdlId(windowId);
    return window ? window : GetActiveWindow();
}

LPARAM PointParam(int x, int y)
{
    // Going through short keeps the low 16 bits, so a negative coordinate survives: -5 is packed
    // as 0xFFFB, which a receiver reads back as a signed word.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// The characters Windows makes from keys that SDL does not report as text.
WPARAM ControlCharacter(WORD vk, unsigned modifiers)
{
    // Zero means the key makes no character here. Ctrl+C gives 'C' - 'A' + 1 = 3.
    switch (vk) {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    default:
        break;
    }
    // Ctrl with a letter, unless Alt joins it (Ctrl+Alt is AltGr and types text).
    if (vk >= 'A' && vk <= 'Z' && (modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT))
        return vk - 'A' + 1;
    return 0;
}

LPARAM ClientSizeParam(HWND window)
{
    RECT client {};
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    return MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom));
}

} // namespace

void EventTranslator::Translate(const SDL_Event& event, std::vector<MSG>& out)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(event.key, out);
        break;
    case SDL_TEXTINPUT:
        Text(event.text.text, event.text.windowID, out);
        break;
    case SDL_MOUSEMOTION:
        if (HWND window = WindowOfSdlId(event.motion.windowID)) {
            // Rebuilt from the event's own state rather than kept, so a press or release that
            // never reached Button is put right by the next motion.
            buttons_ = (event.motion.state & SDL_BUTTON_LMASK ? MK_LBUTTON : 0)
                | (event.motion.state & SDL_BUTTON_RMASK ? MK_RBUTTON : 0)
                | (event.motion.state & SDL_BUTTON_MMASK ? MK_MBUTTON : 0);
            out.push_back(
                { window, WM_MOUSEMOVE, MouseKeyState(), PointParam(event.motion.x, event.motion.y), 0, {} });
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        Button(event.button, out);
        break;
    case SDL_MOUSEWHEEL:
        Wheel(event.wheel, out);
        break;
    case SDL_WINDOWEVENT:
        Window(event.window, out);
        break;
    case SDL_DISPLAYEVENT: {
        SDL_DisplayMode mode {};
        SDL_GetDesktopDisplayMode(0, &mode);
        for (HWND window : detail::LiveWindows())
            if (window->sdl)
                out.push_back({ window, WM_DISPLAYCHANGE, 32,
                    MAKELPARAM(static_cast<WORD>(mode.w), static_cast<WORD>(mode.h)), 0, {} });
        break;
    }
    case SDL_QUIT:
        // The session or a signal ends the program: what Windows says at log-off.
        for (HWND window : detail::LiveWindows())
            out.push_back({ window, WM_ENDSESSION, TRUE, 0, 0, {} });
        break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPCOMPLETE:
        Drop(event, out);
        break;
    default:
        break;
    }
}

void EventTranslator::Key(const SDL_KeyboardEvent& key, std::vector<MSG>& out)
{
    HWND window = KeyboardTarget(key.windowID);
    // Recorded before the early return: a key that makes no message still changes the modifiers
    // that Text and MouseKeyState read.
    modifiers_ = key.keysym.mod;
    WORD vk = VirtualKeyOf(key.keysym);
    if (!window || vk == 0)
        return;
    const bool down = key.type == SDL_KEYDOWN;
    // The Alt key itself counts even when its modifier bit is already clear, as on its own
    // release, so that the release is still a system key.
    const bool alt = (modifiers_ & KMOD_ALT) || vk == VK_MENU;
    const bool ctrl = (modifiers_ & KMOD_CTRL) != 0;
    // Alt without Ctrl makes system keys, and F10 is one on its own.
    const bool system = (alt && !ctrl) || vk == VK_F10;
    // The low word is the repeat count, one per message. A plain release ends up as 0xC0000001, an
    // auto-repeated press as 0x40000001.
    LPARAM lParam = 1;
    if (system && (modifiers_ & KMOD_ALT))
        lParam |= kContextAlt;
    if (!down)
        lParam |= kPreviousDown | kReleased;
    else if (key.repeat)
        lParam |= kPreviousDown;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back({ window, message, vk, lParam, 0, {} });
    if (!down)
        return;
    // The character follows its key-down in the same batch, and releases have returned above.
    // Alt+Return gives WM_SYSCHAR with 13; with Ctrl held too it is WM_CHAR.
    if (WPARAM ch = ControlCharacter(vk, modifiers_))
        out.push_back({ window, alt && !ctrl ? WM_SYSCHAR : WM_CHAR, ch, lParam, 0, {} });
}

void EventTranslator::Text(const char* utf8, unsigned windowId, std::vector<MSG>& out)
{
    HWND window = KeyboardTarget(windowId);
    if (!window)
        return;
    // Left Alt makes system characters; right Alt is AltGr on most layouts and types text.
    UINT message = (modifiers_ & KMOD_LALT) && !(modifiers_ & KMOD_CTRL) ? WM_SYSCHAR : WM_CHAR;
    // One message per UTF-16 unit: a character beyond U+FFFF arrives as two, its high surrogate
    // first.
    for (char16_t unit : Utf8ToUtf16(utf8))
        out.push_back({ window, message, unit, 1, 0, {} });
}

WPARAM EventTranslator::MouseKeyState() const
{
    // Callers that change buttons_ do so first, so a press message includes its own button and a
    // release message does not.
    return buttons_ | ((modifiers_ & KMOD_SHIFT) ? MK_SHIFT : 0)
        | ((modifiers_ & KMOD_CTRL) ? MK_CONTROL : 0);
}

void EventTranslator::Button(const SDL_MouseButtonEvent& button, std::vector<MSG>& out)
{
    HWND window = WindowOfSdlId(button.windowID);
    if (!window)
        return;
    struct ButtonMessages {
        Uint8 button;
        WPARAM bit;
        UINT down;
        UINT up;
        UINT doubleClick;
    };
    static constexpr ButtonMessages kButtons[] = {
        { SDL_BUTTON_LEFT, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK },
        { SDL_BUTTON_RIGHT, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK },
        { SDL_BUTTON_MIDDLE, MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK },
    };
    const auto* entry = std::find_if(std::begin(kButtons), std::end(kButtons),
        [&](const ButtonMessages& b) { return b.button == button.button; });
    // Buttons outside the table, such as the side buttons, make no message and leave buttons_ as
    // it was.
    if (entry == std::end(kButtons))
        return;
    UINT message;
    if (button.type == SDL_MOUSEBUTTONDOWN) {
        buttons_ |= entry->bit;
        // Windows pairs clicks: the second of a pair is the double click, a third starts anew.
        bool secondOfPair = button.clicks >= 2 && button.clicks % 2 == 0;
        // Clicks 1, 2, 3, 4 give down, double, down, double. A window whose class lacks CS_DBLCLKS
        // gets a plain down for each.
        message = secondOfPair && (window->classStyle & CS_DBLCLKS) ? entry->doubleClick : entry->down;
    } else {
        buttons_ &= ~entry->bit;
        message = entry->up;
    }
    out.push_back({ window, message, MouseKeyState(), PointParam(button.x, button.y), 0, {} });
}

void EventTranslator::Wheel(const SDL_MouseWheelEvent& wheel, std::vector<MSG>& out)
{
    HWND window = WindowOfSdlId(wheel.windowID);
    // A flipped wheel reports the opposite sign; negating it keeps positive as away from the user.
    int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    if (!window || notches == 0)
        return;
    // The delta travels in a signed 16-bit word: 273 notches make 32760 and fit, 274 would make
    // 32880 and are held at 32767.
    int delta = std::clamp(notches * WHEEL_DELTA, -32768, 32767);
    // The wheel message carries screen coordinates.
    POINT at { wheel.mouseX, wheel.mouseY };
    ClientToScreen(window, &at);
    // Key state goes in the low word, delta in the high: one notch towards the user is -120,
    // packed as 0xFF88.
    out.push_back({ window, WM_MOUSEWHEEL,
        MAKEWPARAM(static_cast<WORD>(MouseKeyState()), static_cast<WORD>(static_cast<short>(delta))),
        PointParam(at.x, at.y), 0, {} });
}

void EventTranslator::Window(const SDL_WindowEvent& event, std::vector<MSG>& out)
{
    HWND window = WindowOfSdlId(event.windowID);
    if (!window)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The minimized flag set by the cases below wins over IsZoomed, and a minimized window
        // reports size 0 whatever the event carries.
        WPARAM kind
            = window->minimized ? SIZE_MINIMIZED : (IsZoomed(window) ? SIZE_MAXIMIZED : SIZE_RESTORED);
        LPARAM size = kind == SIZE_MINIMIZED
            ? 0
            : MAKELPARAM(static_cast<WORD>(event.data1), static_cast<WORD>(event.data2));
        out.push_back({ window, WM_SIZE, kind, size, 0, {} });
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        window->minimized = true;
        out.push_back({ window, WM_SIZE, SIZE_MINIMIZED, 0, 0, {} });
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        window->minimized = false;
        // Unlike a size change, this event carries no size, so the window is asked for it.
        out.push_back({ window, WM_SIZE, SIZE_MAXIMIZED, ClientSizeParam(window), 0, {} });
        break;
    case SDL_WINDOWEVENT_RESTORED:
        window->minimized = false;
        out.push_back({ window, WM_SIZE, SIZE_RESTORED, ClientSizeParam(window), 0, {} });
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Appends its messages to out itself, so they keep their place among the others.
        detail::ChangeFocus(window, true, out);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        detail::ChangeFocus(window, false, out);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back({ window, WM_CLOSE, 0, 0, 0, {} });
        break;
    default:
        break;
    }
}

void EventTranslator::Drop(const SDL_Event& event, std::vector<MSG>& out)
{
    // A new drop discards whatever an unfinished one had gathered.
    if (event.type == SDL_DROPBEGIN) {
        dropping_ = true;
        dropWindowId_ = event.drop.windowID;
        dropped_.clear();
        return;
    }
    if (event.type == SDL_DROPFILE) {
        if (event.drop.file)
            dropped_.push_back(event.drop.file);
        // Within a framed drop the file only joins the list and SDL_DROPCOMPLETE sends it. Without
        // a begin, control falls through and this one file is sent at once.
        if (!dropping_)
            dropWindowId_ = event.drop.windowID;
        else
            return;
    }
    // The end of a drop, or a lone file of a system that does not frame its drops.
    dropping_ = false;
    // Id 0 names no window, so the closing event's own id is tried instead.
    HWND window = WindowOfSdlId(dropWindowId_ ? dropWindowId_ : event.drop.windowID);
    // The drop handle is made only when there is a window to receive it; the message's wParam then
    // carries it to the receiver, which by Windows convention releases it with DragFinish.
    if (window && window->acceptsFiles && !dropped_.empty())
        out.push_back(
            { window, WM_DROPFILES, reinterpret_cast<WPARAM>(detail::MakeDrop(dropped_)), 0, 0, {} });
    // Cleared even when nothing was sent, so refused files cannot turn up in the next drop.
    dropped_.clear();
}

} // namespace compat

/*
 * Turns an SDL key event into a Windows virtual-key code. VirtualKeyOf tries three sources in
 * order: the key symbol for letters, the keypad list, whose answer depends on Num Lock, and last a
 * table indexed by scancode. That table is built once from kKeys and runs of consecutive codes,
 * and is only read afterwards.
 */
#include "compat/win32/WinKeyboard.h"

#include <SDL.h>

#include <array>

namespace {

struct KeyEntry {
    SDL_Scancode scancode;
    WORD vk;
};

// Several scancodes may share one code: left and right Shift both give VK_SHIFT, so the side is
// lost. Keypad digits and the decimal point are absent because their code depends on Num Lock.
constexpr KeyEntry kKeys[] = {
    { SDL_SCANCODE_BACKSPACE, VK_BACK },
    { SDL_SCANCODE_TAB, VK_TAB },
    { SDL_SCANCODE_CLEAR, VK_CLEAR },
    { SDL_SCANCODE_RETURN, VK_RETURN },
    { SDL_SCANCODE_RETURN2, VK_RETURN },
    { SDL_SCANCODE_KP_ENTER, VK_RETURN },
    { SDL_SCANCODE_LSHIFT, VK_SHIFT },
    { SDL_SCANCODE_RSHIFT, VK_SHIFT },
    { SDL_SCANCODE_LCTRL, VK_CONTROL },
    { SDL_SCANCODE_RCTRL, VK_CONTROL },
    { SDL_SCANCODE_LALT, VK_MENU },
    { SDL_SCANCODE_RALT, VK_MENU },
    { SDL_SCANCODE_PAUSE, VK_PAUSE },
    { SDL_SCANCODE_CAPSLOCK, VK_CAPITAL },
    { SDL_SCANCODE_ESCAPE, VK_ESCAPE },
    { SDL_SCANCODE_SPACE, VK_SPACE },
    { SDL_SCANCODE_PAGEUP, VK_PRIOR },
    { SDL_SCANCODE_PAGEDOWN, VK_NEXT },
    { SDL_SCANCODE_END, VK_END },
    { SDL_SCANCODE_HOME, VK_HOME },
    { SDL_SCANCODE_LEFT, VK_LEFT },
    { SDL_SCANCODE_UP, VK_UP },
    { SDL_SCANCODE_RIGHT, VK_RIGHT },
    { SDL_SCANCODE_DOWN, VK_DOWN },
    { SDL_SCANCODE_SELECT, VK_SELECT },
    { SDL_SCANCODE_EXECUTE, VK_EXECUTE },
    { SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT },
    { SDL_SCANCODE_INSERT, VK_INSERT },
    { SDL_SCANCODE_DELETE, VK_DELETE },
    { SDL_SCANCODE_HELP, VK_HELP },
    { SDL_SCANCODE_LGUI, VK_LWIN },
    { SDL_SCANCODE_RGUI, VK_RWIN },
    { SDL_SCANCODE_APPLICATION, VK_APPS },
    { SDL_SCANCODE_SLEEP, VK_SLEEP },
    { SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY },
    { SDL_SCANCODE_KP_PLUS, VK_ADD },
    { SDL_SCANCODE_KP_COMMA, VK_SEPARATOR },
    { SDL_SCANCODE_KP_MINUS, VK_SUBTRACT },
    { SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE },
    { SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK },
    { SDL_SCANCODE_SCROLLLOCK, VK_SCROLL },
    { SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK },
    { SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD },
    { SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH },
    { SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP },
    { SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH },
    { SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES },
    { SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME },
    { SDL_SCANCODE_MUTE, VK_VOLUME_MUTE },
    { SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN },
    { SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP },
    { SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK },
    { SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK },
    { SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP },
    { SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE },
    { SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL },
    { SDL_SCANCODE_SEMICOLON, VK_OEM_1 },
    { SDL_SCANCODE_EQUALS, VK_OEM_PLUS },
    { SDL_SCANCODE_COMMA, VK_OEM_COMMA },
    { SDL_SCANCODE_MINUS, VK_OEM_MINUS },
    { SDL_SCANCODE_PERIOD, VK_OEM_PERIOD },
    { SDL_SCANCODE_SLASH, VK_OEM_2 },
    { SDL_SCANCODE_GRAVE, VK_OEM_3 },
    { SDL_SCANCODE_LEFTBRACKET, VK_OEM_4 },
    { SDL_SCANCODE_BACKSLASH, VK_OEM_5 },
    { SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6 },
    { SDL_SCANCODE_APOSTROPHE, VK_OEM_7 },
    { SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102 },
};

// Keypad keys in the order 1..9, 0, decimal point, with their code while Num Lock is off.
struct KeypadEntry {
    SDL_Scancode scancode;
    WORD numLockOn;
    WORD numLockOff;
};

constexpr KeypadEntry kKeypad[] = {
    { SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END },
    { SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN },
    { SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT },
    { SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT },
    { SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR },
    { SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT },
    { SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME },
    { SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP },
    { SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR },
    { SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT },
    { SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE },
};

// The table is built on the first call and shared by later ones.
const std::array<WORD, SDL_NUM_SCANCODES>& ScancodeTable()
{
    static const auto table = [] {
        // Zero-filled, so a scancode that no step below sets yields 0, the "no code" result of
        // VirtualKeyOf.
        std::array<WORD, SDL_NUM_SCANCODES> t {};
        for (const auto& e : kKeys)
            t[e.scancode] = e.vk;
        for (int i = 0; i < 26; ++i)
            t[SDL_SCANCODE_A + i] = static_cast<WORD>('A' + i);
        // SDL orders the digit row 1..9, 0.
        for (int i = 0; i < 9; ++i)
            t[SDL_SCANCODE_1 + i] = static_cast<WORD>('1' + i);
        // Set apart from the loop because '0' comes before '1' in character codes but after 9 in
        // SDL's order.
        t[SDL_SCANCODE_0] = '0';
        for (int i = 0; i < 12; ++i)
            t[SDL_SCANCODE_F1 + i] = static_cast<WORD>(VK_F1 + i);
        // SDL's F13 does not directly follow F12, hence a second run. The Windows codes do
        // continue: F13 is 0x70 + 12 = 0x7C and F24 is 0x70 + 23 = 0x87, which is VK_F24.
        for (int i = 0; i < 12; ++i)
            t[SDL_SCANCODE_F13 + i] = static_cast<WORD>(VK_F1 + 12 + i);
        return t;
    }();
    return table;
}

} // namespace

namespace compat {

WORD VirtualKeyOf(const SDL_Keysym& key)
{
    // On a French layout the key at the Q position has the symbol SDLK_a and gives 'A'. A layout
    // whose symbols lie outside a to z, such as a Cyrillic one, falls through to the table, whose
    // letter entries then answer by position.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return static_cast<WORD>('A' + (key.sym - SDLK_a));
    // Must come before the table, which has no entries for these keys and would give 0. Keypad 7
    // gives 0x67 with Num Lock on and VK_HOME with it off.
    for (const auto& e : kKeypad)
        if (e.scancode == key.scancode)
            return (key.mod & KMOD_NUM) ? e.numLockOn : e.numLockOff;
    // Guards the array index below, which is not checked by itself.
    if (key.scancode < 0 || key.scancode >= SDL_NUM_SCANCODES)
        return 0;
    return ScancodeTable()[key.scancode];
}

} // namespace compat

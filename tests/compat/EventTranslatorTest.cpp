/*
 * Feeds hand-made SDL events to compat::EventTranslator and checks the Win32 messages that come
 * out, down to target window, wParam and lParam. The fixture makes two real windows for each test,
 * because an SDL event names its window by numeric id while a message names it by HWND. Its small
 * builders fill in just the event fields a case needs, and nothing goes through SDL's own queue.
 * Translate appends to a vector of MSG, and what it gives for an event can depend on the events
 * before it, so each test or table case starts with a translator of its own.
 */
#include "compat/win32/EventTranslator.h"
#include "compat/win32/WinDropFiles.h"
#include "compat/win32/WinKeyboard.h"
#include "compat/win32/WinWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Answers 0 to every message. The tests read what Translate puts in its output vector, so the
// windows themselves need not react to anything.
LRESULT IgnoreAll(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// One hidden window of each class on SDL's offscreen display: one that wants double clicks, as
// the game's main window does, and one that does not.
class EventTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a driver already set in the environment. It has to come before
        // EnsureVideo, since SDL picks its driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(compat::EnsureVideo());
        RegisterOnce(u"TranslatorDbl", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
        RegisterOnce(u"TranslatorPlain", 0);
        window = CreateWindowExW(
            0, u"TranslatorDbl", u"t", 0x86CB0000u, 100, 50, 640, 480, nullptr, nullptr, nullptr, nullptr);
        plain = CreateWindowExW(
            0, u"TranslatorPlain", u"p", 0x86CB0000u, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        // ASSERT rather than EXPECT: a null window must end SetUp before its SDL window is asked
        // for an id.
        ASSERT_NE(window, nullptr);
        ASSERT_NE(plain, nullptr);
        id = SDL_GetWindowID(compat::SdlWindowOf(window));
        plainId = SDL_GetWindowID(compat::SdlWindowOf(plain));
    }
    void TearDown() override
    {
        // Both windows must go after each test. EndOfSessionReachesEveryWindow expects exactly two
        // messages, one for each living window, and a leftover window would add to them.
        DestroyWindow(window);
        DestroyWindow(plain);
    }

    // SetUp runs for every test, so from the second test in a process on the class name is already
    // registered. The result is therefore not looked at; a class that is really missing shows up
    // as a null window in SetUp.
    static void RegisterOnce(const char16_t* name, UINT style)
    {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.style = style;
        wc.lpfnWndProc = IgnoreAll;
        wc.lpszClassName = name;
        RegisterClassExW(&wc);
    }

    // Takes the physical key (scancode) and the layout's key (sym) apart, so a case can make them
    // disagree: the Q position with SDLK_a must give 'A'. The pressed or released state follows
    // from type, and mod is the modifier state the event itself reports.
    SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0) const
    {
        SDL_Event e {};
        e.key.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    // Asks SDL's current keymap for the sym, so expectations such as 'A' for SDL_SCANCODE_A hold
    // under a US-like keymap. Cases that must not depend on it call Key with a sym of their own.
    SDL_Event Down(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) const
    {
        return Key(SDL_KEYDOWN, scancode, SDL_GetKeyFromScancode(scancode), mod);
    }
    // The event holds its UTF-8 text in a fixed array, and SDL_strlcpy cuts what does not fit
    // without a word. Keep test texts short.
    SDL_Event Text(const char* text) const
    {
        SDL_Event e {};
        e.text.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        return e;
    }
    // A windowId of 0 stands for the test window; SDL gives no window that id, so it is free to
    // serve as the default. clicks is SDL's running count of quick clicks, from which double
    // clicks are told.
    SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, int x, int y, Uint32 windowId = 0) const
    {
        SDL_Event e {};
        e.button.type = type;
        e.button.windowID = windowId ? windowId : id;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    SDL_Event Motion(int x, int y, Uint32 state) const
    {
        SDL_Event e {};
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = state;
        return e;
    }
    // The pointer position is fixed at 7, 9 and must match the point that wheelAt converts in the
    // table test.
    SDL_Event Wheel(int y, Uint32 direction) const
    {
        SDL_Event e {};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        e.wheel.y = y;
        e.wheel.direction = direction;
        e.wheel.mouseX = 7;
        e.wheel.mouseY = 9;
        return e;
    }
    // data1 and data2 carry the new width and height for a size change. The other events used here
    // leave them 0, so the 640 x 480 expected after a restore cannot come from the event.
    SDL_Event Window(Uint8 event, int data1 = 0, int data2 = 0) const
    {
        SDL_Event e {};
        e.window.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }

    HWND window = nullptr;
    HWND plain = nullptr;
    Uint32 id = 0;
    Uint32 plainId = 0;
};

// The parts of a MSG that the table compares. The window is checked apart, and the remaining
// fields are left out. The defaulted operator== is what lets whole vectors be compared.
struct Expected {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Expected&) const = default;
};

// Lets GoogleTest print a mismatch readably. lParam is in hex because it packs flags or two 16-bit
// halves; std::dec puts the stream back for the next element.
std::ostream& operator<<(std::ostream& os, const Expected& e)
{
    return os << "{" << e.message << ", " << e.wParam << ", 0x" << std::hex << e.lParam << std::dec << "}";
}

// Key messages pack lParam as Win32 defines it: repeat count in the low word, bit 29 for Alt held,
// bit 30 for a key that was down before, bit 31 for a release. A release thus has bits 30 and 31
// plus count 1, and kUp | kAltDown is 0xE0000001. The scan code bits are expected to be zero.
constexpr LPARAM kUp = static_cast<LPARAM>(0xC0000001u);
constexpr LPARAM kAltDown = 0x20000001;
constexpr LPARAM kRepeat = 0x40000001;

TEST_F(EventTranslatorTest, TranslatesInputAsWindowsSendsIt)
{
    // Wheel messages carry screen coordinates, where the other mouse messages carry client ones.
    // The point is converted through the window, so the expectation follows wherever the window
    // really lies.
    const LPARAM wheelAt = [&] {
        POINT at { 7, 9 };
        ClientToScreen(window, &at);
        return MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    }();
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<Expected> expected;
        HWND target = nullptr; // the test window when null
    };
    // Signed values travel as 16-bit halves: two notches down are -240, or 0xFF10, a flipped notch
    // up is -120, or 0xFF88, and x = -5 is 0xFFFB. Even click counts give a double click and odd
    // ones a plain press, so counts 1 to 4 alternate. Letters and digits give no WM_CHAR of their
    // own, since typed characters come from text events; control characters follow their key at
    // once, Ctrl+A as 1 and Ctrl+Z as 26. Mouse events hold no modifiers, so MK_SHIFT and
    // MK_CONTROL must come from the key event before.
    const Case cases[] = {
        { "letter down and up", { Down(SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, 0) },
            { { WM_KEYDOWN, 'A', 1 }, { WM_KEYUP, 'A', kUp } } },
        { "letters follow the layout", { Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_a, 0) },
            { { WM_KEYDOWN, 'A', 1 } } },
        { "auto-repeat marks the previous state", { Key(SDL_KEYDOWN, SDL_SCANCODE_7, SDLK_7, 0, 1) },
            { { WM_KEYDOWN, '7', kRepeat } } },
        { "digits 0 and 9", { Down(SDL_SCANCODE_0), Down(SDL_SCANCODE_9) },
            { { WM_KEYDOWN, '0', 1 }, { WM_KEYDOWN, '9', 1 } } },
        { "modifiers and the Windows keys",
            { Down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), Down(SDL_SCANCODE_RCTRL, KMOD_RCTRL),
                Down(SDL_SCANCODE_LGUI, KMOD_LGUI), Down(SDL_SCANCODE_RGUI, KMOD_RGUI) },
            { { WM_KEYDOWN, 16, 1 }, { WM_KEYDOWN, 17, 1 }, { WM_KEYDOWN, 91, 1 }, { WM_KEYDOWN, 92, 1 } } },
        { "function keys", { Down(SDL_SCANCODE_F1), Down(SDL_SCANCODE_F3), Down(SDL_SCANCODE_F24) },
            { { WM_KEYDOWN, 112, 1 }, { WM_KEYDOWN, 114, 1 }, { WM_KEYDOWN, 135, 1 } } },
        { "navigation", { Down(SDL_SCANCODE_LEFT), Down(SDL_SCANCODE_PAGEDOWN), Down(SDL_SCANCODE_DELETE) },
            { { WM_KEYDOWN, 37, 1 }, { WM_KEYDOWN, 34, 1 }, { WM_KEYDOWN, 46, 1 } } },
        { "keypad with and without Num Lock",
            { Down(SDL_SCANCODE_KP_7, KMOD_NUM), Down(SDL_SCANCODE_KP_7), Down(SDL_SCANCODE_KP_PLUS) },
            { { WM_KEYDOWN, 103, 1 }, { WM_KEYDOWN, 36, 1 }, { WM_KEYDOWN, 107, 1 } } },
        { "OEM keys",
            { Down(SDL_SCANCODE_GRAVE), Down(SDL_SCANCODE_SEMICOLON), Down(SDL_SCANCODE_NONUSBACKSLASH) },
            { { WM_KEYDOWN, 192, 1 }, { WM_KEYDOWN, 186, 1 }, { WM_KEYDOWN, 226, 1 } } },
        { "control characters",
            { Down(SDL_SCANCODE_BACKSPACE), Down(SDL_SCANCODE_TAB), Down(SDL_SCANCODE_KP_ENTER),
                Down(SDL_SCANCODE_ESCAPE) },
            { { WM_KEYDOWN, 8, 1 }, { WM_CHAR, 8, 1 }, { WM_KEYDOWN, 9, 1 }, { WM_CHAR, 9, 1 },
                { WM_KEYDOWN, 13, 1 }, { WM_CHAR, 13, 1 }, { WM_KEYDOWN, 27, 1 }, { WM_CHAR, 27, 1 } } },
        { "Ctrl with letters", { Down(SDL_SCANCODE_A, KMOD_LCTRL), Down(SDL_SCANCODE_Z, KMOD_RCTRL) },
            { { WM_KEYDOWN, 'A', 1 }, { WM_CHAR, 1, 1 }, { WM_KEYDOWN, 'Z', 1 }, { WM_CHAR, 26, 1 } } },
        { "Alt makes system keys, Alt+F4 included",
            { Down(SDL_SCANCODE_LALT, KMOD_LALT), Down(SDL_SCANCODE_F4, KMOD_LALT),
                Key(SDL_KEYUP, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT),
                Key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, 0) },
            { { WM_SYSKEYDOWN, 18, kAltDown }, { WM_SYSKEYDOWN, 115, kAltDown },
                { WM_SYSKEYUP, 115, kUp | kAltDown }, { WM_SYSKEYUP, 18, kUp } } },
        { "Alt+Enter is a system character", { Down(SDL_SCANCODE_RETURN, KMOD_LALT) },
            { { WM_SYSKEYDOWN, 13, kAltDown }, { WM_SYSCHAR, 13, kAltDown } } },
        { "F10 alone is a system key", { Down(SDL_SCANCODE_F10) }, { { WM_SYSKEYDOWN, 121, 1 } } },
        { "Ctrl+Alt is no system key and types no control character",
            { Down(SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT) }, { { WM_KEYDOWN, 'Q', 1 } } },
        { "text in UTF-16 units", { Text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") },
            { { WM_CHAR, 'a', 1 }, { WM_CHAR, 0xE9, 1 }, { WM_CHAR, 0x20AC, 1 }, { WM_CHAR, 0xD83D, 1 },
                { WM_CHAR, 0xDE00, 1 } } },
        { "mouse move with a button held and negative coordinates",
            { Motion(10, 20, SDL_BUTTON_LMASK), Motion(-5, 3, 0) },
            { { WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20) }, { WM_MOUSEMOVE, 0, 0x0003FFFB } } },
        { "clicks pair into double clicks",
            { Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 3, 4),
                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 3, 4),
                Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 3, 4),
                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 3, 4),
                Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 3, 4),
                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3, 3, 4),
                Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 4, 3, 4) },
            { { WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4) }, { WM_LBUTTONUP, 0, MAKELPARAM(3, 4) },
                { WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 4) }, { WM_LBUTTONUP, 0, MAKELPARAM(3, 4) },
                { WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4) }, { WM_LBUTTONUP, 0, MAKELPARAM(3, 4) },
                { WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 4) } } },
        { "right and middle buttons, with the held ones in wParam",
            { Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 0, 0),
                Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2, 0, 0),
                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 0, 0),
                Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 0, 0) },
            { { WM_RBUTTONDOWN, MK_RBUTTON, 0 }, { WM_MBUTTONDBLCLK, MK_RBUTTON | MK_MBUTTON, 0 },
                { WM_RBUTTONUP, MK_MBUTTON, 0 }, { WM_RBUTTONDBLCLK, MK_RBUTTON | MK_MBUTTON, 0 } } },
        { "Shift and Ctrl show in the mouse key state",
            { Down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT | KMOD_LCTRL),
                Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 0, 0) },
            { { WM_KEYDOWN, 16, 1 }, { WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, 0 } } },
        { "wheel notches of 120 at the screen position",
            { Wheel(1, SDL_MOUSEWHEEL_NORMAL), Wheel(-2, SDL_MOUSEWHEEL_NORMAL),
                Wheel(1, SDL_MOUSEWHEEL_FLIPPED), Wheel(0, SDL_MOUSEWHEEL_NORMAL) },
            { { WM_MOUSEWHEEL, MAKEWPARAM(0, 120), wheelAt },
                { WM_MOUSEWHEEL, MAKEWPARAM(0, 0xFF10), wheelAt },
                { WM_MOUSEWHEEL, MAKEWPARAM(0, 0xFF88), wheelAt } } },
        { "focus gained and lost",
            { Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_LOST) },
            { { WM_ACTIVATEAPP, TRUE, 0 }, { WM_ACTIVATE, WA_ACTIVE, 0 }, { WM_SETFOCUS, 0, 0 },
                { WM_ACTIVATE, WA_INACTIVE, 0 }, { WM_ACTIVATEAPP, FALSE, 0 }, { WM_KILLFOCUS, 0, 0 } } },
        { "minimise, then activation reports it, then restore",
            { Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_FOCUS_LOST),
                Window(SDL_WINDOWEVENT_RESTORED) },
            { { WM_SIZE, SIZE_MINIMIZED, 0 }, { WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0 },
                { WM_ACTIVATEAPP, FALSE, 0 }, { WM_KILLFOCUS, 0, 0 },
                { WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480) } } },
        { "size change", { Window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600) },
            { { WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600) } } },
        { "close", { Window(SDL_WINDOWEVENT_CLOSE) }, { { WM_CLOSE, 0, 0 } } },
        { "plain class gets no double click",
            { Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 1, 1, plainId) },
            { { WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1) } }, plain },
        { "events of unknown windows are dropped",
            { Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 1, 9999) }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh translator for each case, or a button left held by one case would show in the
        // wParam of the next.
        compat::EventTranslator translator;
        std::vector<MSG> out;
        for (const auto& e : c.events)
            translator.Translate(e, out);
        std::vector<Expected> got;
        for (const auto& m : out) {
            EXPECT_EQ(m.hwnd, c.target ? c.target : window);
            got.push_back({ m.message, m.wParam, m.lParam });
        }
        // Comparing the whole sequence also catches messages that are missing, extra or out of
        // order.
        EXPECT_EQ(got, c.expected);
    }
}

// Sends the same drop twice, before and after the window accepts files, then reads the single
// resulting handle through the DragQueryFile functions.
TEST_F(EventTranslatorTest, DroppedFilesArriveAsOneHandleForWindowsThatAcceptThem)
{
    std::string first = "/tmp/a b.txt";
    std::string second = "/data/\xC3\xA9t\xC3\xA9.png";
    auto dropEvent = [&](Uint32 type, std::string* file) {
        SDL_Event e {};
        e.drop.type = type;
        e.drop.windowID = id;
        // The event points straight into the test's strings, which serve both rounds, so Translate
        // must neither free nor change them.
        e.drop.file = file ? file->data() : nullptr;
        return e;
    };
    // One translator serves both rounds on purpose: files kept from the refused drop would raise
    // the count of 2 expected below.
    compat::EventTranslator translator;
    std::vector<MSG> out;
    for (auto e : { dropEvent(SDL_DROPBEGIN, nullptr), dropEvent(SDL_DROPFILE, &first),
             dropEvent(SDL_DROPFILE, &second), dropEvent(SDL_DROPCOMPLETE, nullptr) })
        translator.Translate(e, out);
    EXPECT_TRUE(out.empty()) << "the window does not accept files yet";

    DragAcceptFiles(window, TRUE);
    for (auto e : { dropEvent(SDL_DROPBEGIN, nullptr), dropEvent(SDL_DROPFILE, &first),
             dropEvent(SDL_DROPFILE, &second), dropEvent(SDL_DROPCOMPLETE, nullptr) })
        translator.Translate(e, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_DROPFILES);
    auto drop = reinterpret_cast<HDROP>(out[0].wParam);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    char16_t wide[64];
    EXPECT_EQ(DragQueryFileW(drop, 0, wide, 64), 12u);
    EXPECT_EQ(std::u16string(wide), u"\\tmp\\a b.txt");
    // A null buffer asks for the length in UTF-16 units without the terminator: 6 for the folder
    // part, 3 for the accented name and 4 for the extension. Slashes have become backslashes,
    // which leaves the length alone.
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 13u);
    EXPECT_EQ(DragQueryFileW(drop, 1, wide, 5), 4u) << "cut to the buffer";
    EXPECT_EQ(std::u16string(wide), u"\\dat");
    char narrow[8];
    // The buffer has room for 7 bytes and the terminator. The folder part takes 6, and the
    // two-byte letter after it would need 8 in all, so the copy stops at 6.
    EXPECT_EQ(DragQueryFileA(drop, 1, narrow, 8), 6u) << "never cut inside a character";
    EXPECT_EQ(std::string(narrow), "\\data\\");
    EXPECT_EQ(DragQueryFileW(drop, 2, wide, 64), 0u);
    DragFinish(drop);
    // The second release must do no harm, and the handle must then report no files.
    DragFinish(drop);
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u) << "a released drop answers nothing";
}

// SDL_QUIT names no window, so the translator has to address each one itself. The order checked is
// that of creation in SetUp.
TEST_F(EventTranslatorTest, EndOfSessionReachesEveryWindow)
{
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    compat::EventTranslator translator;
    std::vector<MSG> out;
    translator.Translate(quit, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].hwnd, window);
    EXPECT_EQ(out[1].hwnd, plain);
    EXPECT_EQ(out[0].message, WM_ENDSESSION);
    EXPECT_EQ(out[0].wParam, static_cast<WPARAM>(TRUE));
}

} // namespace

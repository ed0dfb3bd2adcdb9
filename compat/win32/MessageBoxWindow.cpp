#include "compat/win32/MessageBoxWindow.h"

#include "compat/win32/WinText.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>

#include <poll.h>

namespace compat {

namespace {

constexpr int kMargin = 14;
constexpr int kButtonHeight = 30;
// Below the buttons: their middle is 25 pixels above the box's foot.
constexpr int kButtonFoot = 10;
constexpr int kButtonGap = 10;
constexpr int kButtonMinWidth = 80;
constexpr int kLookEveryMs = 20;
constexpr unsigned long kBackground = 0xE0E0E0;
constexpr unsigned long kInk = 0x000000;

// The server's Unicode font of the usual size, else its one font that always exists.
constexpr const char* kFonts[] = { "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1", "fixed" };

// The text in the font's two-byte characters; what the font lacks is shown as '?'.
std::vector<XChar2b> FontText(const std::string& utf8, const XFontStruct& font)
{
    std::vector<XChar2b> glyphs;
    for (char16_t unit : Utf8ToUtf16(utf8)) {
        const unsigned high = unit >> 8;
        const unsigned low = unit & 0xFFu;
        const bool inFont = high >= font.min_byte1 && high <= font.max_byte1 && low >= font.min_char_or_byte2
            && low <= font.max_char_or_byte2 && (unit < 0xD800 || unit >= 0xE000);
        glyphs.push_back(inFont
                ? XChar2b { static_cast<unsigned char>(high), static_cast<unsigned char>(low) }
                : XChar2b { 0, '?' });
    }
    return glyphs;
}

int TextWidth(XFontStruct& font, const std::vector<XChar2b>& glyphs)
{
    return XTextWidth16(&font, glyphs.data(), static_cast<int>(glyphs.size()));
}

// The caption as the old window-name property carries it: Latin-1, '?' for the rest.
std::string Latin1(const std::string& utf8)
{
    std::string text;
    for (char16_t unit : Utf8ToUtf16(utf8))
        text += unit < 0x100 ? static_cast<char>(unit) : '?';
    return text;
}

// The X window of an SDL window; 0 for none.
Window XWindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// What one showing holds on the display, and its layout.
struct Box {
    Display* display;
    XFontStruct* font = nullptr;
    Window window = 0;
    GC gc = nullptr;
    std::vector<std::vector<XChar2b>> lines;
    std::vector<std::vector<XChar2b>> labels;
    std::vector<XRectangle> buttons;
    int lineHeight = 0;

    explicit Box(Display* shownOn)
        : display(shownOn)
    {
    }
    ~Box()
    {
        if (gc)
            XFreeGC(display, gc);
        if (window)
            XDestroyWindow(display, window);
        if (font)
            XFreeFont(display, font);
    }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    // The button under the point, or -1.
    int ButtonAt(int x, int y) const
    {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const XRectangle& b = buttons[i];
            if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height)
                return static_cast<int>(i);
        }
        return -1;
    }

    void Draw(const std::vector<MessageBoxButton>& answers) const
    {
        XClearWindow(display, window);
        for (std::size_t i = 0; i < lines.size(); ++i)
            XDrawString16(display, window, gc, kMargin,
                kMargin + font->ascent + static_cast<int>(i) * lineHeight, lines[i].data(),
                static_cast<int>(lines[i].size()));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const XRectangle& b = buttons[i];
            XDrawRectangle(display, window, gc, b.x, b.y, b.width - 1, b.height - 1);
            if (answers[i].isDefault)
                XDrawRectangle(display, window, gc, b.x + 1, b.y + 1, b.width - 3, b.height - 3);
            const int textWidth = TextWidth(*font, labels[i]);
            XDrawString16(display, window, gc, b.x + (b.width - textWidth) / 2,
                b.y + (b.height + font->ascent - font->descent) / 2, labels[i].data(),
                static_cast<int>(labels[i].size()));
        }
        XFlush(display);
    }
};

} // namespace

MessageBoxWindow::MessageBoxWindow(
    std::string caption, std::string text, std::vector<MessageBoxButton> buttons, SDL_Window* owner)
    : mCaption(std::move(caption))
    , mText(std::move(text))
    , mButtons(std::move(buttons))
    , mOwner(XWindowOf(owner))
{
}

int MessageBoxWindow::Run(bool (*endRequested)()) const
{
    const auto ended = [endRequested] { return endRequested && endRequested(); };
    if (ended())
        return kEnded;
    // A connection of the box's own, as the thread that shows it may not be the window's.
    const std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(nullptr));
    if (!connection)
        return kNotShown;
    Box box(connection.get());
    Display* display = connection.get();
    for (const char* name : kFonts) {
        if ((box.font = XLoadQueryFont(display, name)))
            break;
    }
    if (!box.font)
        return kNotShown;

    // The layout: the lines, then the buttons side by side in the middle of the foot.
    box.lineHeight = box.font->ascent + box.font->descent + 2;
    int width = 0;
    for (std::size_t start = 0;;) {
        const std::size_t end = mText.find('\n', start);
        box.lines.push_back(
            FontText(mText.substr(start, end == std::string::npos ? end : end - start), *box.font));
        width = std::max(width, TextWidth(*box.font, box.lines.back()));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    int rowWidth = 0;
    for (const MessageBoxButton& button : mButtons) {
        box.labels.push_back(FontText(button.label, *box.font));
        const int buttonWidth
            = std::max(kButtonMinWidth, TextWidth(*box.font, box.labels.back()) + 2 * kMargin);
        box.buttons.push_back({ static_cast<short>(rowWidth), 0, static_cast<unsigned short>(buttonWidth),
            static_cast<unsigned short>(kButtonHeight) });
        rowWidth += buttonWidth + kButtonGap;
    }
    rowWidth -= kButtonGap;
    width = std::max(width, rowWidth) + 2 * kMargin;
    const int height = kMargin + static_cast<int>(box.lines.size()) * box.lineHeight + kMargin + kButtonHeight
        + kButtonFoot;
    for (XRectangle& b : box.buttons) {
        b.x = static_cast<short>(b.x + (width - rowWidth) / 2);
        b.y = static_cast<short>(height - kButtonFoot - kButtonHeight);
    }

    const int screen = DefaultScreen(display);
    const bool trueColour = DefaultDepth(display, screen) >= 24;
    box.window = XCreateSimpleWindow(display, RootWindow(display, screen),
        std::max(0, (DisplayWidth(display, screen) - width) / 2),
        std::max(0, (DisplayHeight(display, screen) - height) / 2), static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, trueColour ? kInk : BlackPixel(display, screen),
        trueColour ? kBackground : WhitePixel(display, screen));
    const std::string latin1 = Latin1(mCaption);
    XStoreName(display, box.window, latin1.c_str());
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_NAME", False),
        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(mCaption.data()), static_cast<int>(mCaption.size()));
    Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    Atom closing = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, box.window, &closing, 1);
    XSizeHints size {};
    size.flags = PPosition | PMinSize | PMaxSize;
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    XSetWMNormalHints(display, box.window, &size);
    if (mOwner)
        XSetTransientForHint(display, box.window, mOwner);
    box.gc = XCreateGC(display, box.window, 0, nullptr);
    XSetFont(display, box.gc, box.font->fid);
    XSetForeground(display, box.gc, trueColour ? kInk : BlackPixel(display, screen));
    XSelectInput(display, box.window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
    XMapRaised(display, box.window);
    XFlush(display);

    const auto answerWith = [this](bool MessageBoxButton::*role) {
        for (const MessageBoxButton& button : mButtons)
            if (button.*role)
                return button.id;
        return 0;
    };
    int pressed = -1;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            int answer = 0;
            switch (event.type) {
            case Expose:
                if (event.xexpose.count == 0)
                    box.Draw(mButtons);
                break;
            case KeyPress: {
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Return || key == XK_KP_Enter)
                    answer = answerWith(&MessageBoxButton::isDefault);
                else if (key == XK_Escape)
                    answer = answerWith(&MessageBoxButton::isEscape);
                break;
            }
            case ButtonPress:
                if (event.xbutton.button == Button1)
                    pressed = box.ButtonAt(event.xbutton.x, event.xbutton.y);
                break;
            case ButtonRelease:
                if (event.xbutton.button == Button1 && pressed >= 0
                    && box.ButtonAt(event.xbutton.x, event.xbutton.y) == pressed)
                    answer = mButtons[static_cast<std::size_t>(pressed)].id;
                pressed = -1;
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == closing)
                    return kClosed;
                break;
            default:
                break;
            }
            if (answer != 0)
                return answer;
        }
        if (ended())
            return kEnded;
        pollfd wait { ConnectionNumber(display), POLLIN, 0 };
        poll(&wait, 1, kLookEveryMs);
    }
}

} // namespace compat

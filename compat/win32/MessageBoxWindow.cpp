/*
 * Shows a message box as a plain X11 window and waits on the calling thread for its answer. Run
 * opens a display connection, loads a font, has the layout worked out from that font's measures,
 * creates and maps the window, then alternates between draining X events and a short poll. Box
 * holds the X resources and the scroll position; events reach it as scroll, click and draw calls,
 * and its destructor releases what was acquired on each way out. Button rectangles, label glyphs
 * and the caller's buttons are matched by index, so their order has to stay the same.
 */
#include "compat/win32/MessageBoxWindow.h"

#include "compat/win32/MessageBoxConnection.h"
#include "compat/win32/WinText.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

#include <poll.h>

namespace compat {

namespace {

// The longest sleep between two looks at the end request, so a quit is noticed about this many
// milliseconds late at worst.
constexpr int kLookEveryMs = 20;
// Lines a turn of the mouse wheel moves the text by.
constexpr long kWheelLines = 3;
// Used directly as pixel values, which only suits a display of depth 24 or more; Run takes the
// screen's own black and white pixels otherwise.
constexpr unsigned long kBackground = 0xE0E0E0;
constexpr unsigned long kInk = 0x000000;

// The server's Unicode font of the usual size, else its one font that always exists.
constexpr const char* kFonts[] = { "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1", "fixed" };

// The text in the font's two-byte characters; what the font lacks is shown as '?'.
std::vector<XChar2b> FontText(std::string_view utf8, const XFontStruct& font)
{
    std::vector<XChar2b> glyphs;
    // Works per UTF-16 unit, split into a row (high byte) and a column (low byte): U+20AC becomes
    // row 0x20, column 0xAC. A font whose only row is 0 therefore turns it into '?'. Surrogates
    // are refused one by one, so a character beyond U+FFFF shows as two '?'.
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
    // Computed from the metrics already loaded with the font, without asking the server, so
    // measuring many pieces of text during layout stays cheap.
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
    // SDL reads the version from the struct before filling it, so it has to be set first. The
    // subsystem is tested before the x11 member is read, as that member is part of a union.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

// How far a key moves the text: by a line, by a page, or to either end; 0 for the other keys.
long ScrollKey(KeySym key, const MessageBoxLayout& layout)
{
    // The number of lines is more than any scroll to an end needs; Scrolled holds the result
    // within the text.
    const long all = static_cast<long>(layout.lines.size());
    switch (key) {
    case XK_Up:
        return -1;
    case XK_Down:
        return 1;
    case XK_Page_Up:
        return -layout.Page();
    case XK_Page_Down:
        return layout.Page();
    case XK_Home:
        return -all;
    case XK_End:
        return all;
    default:
        return 0;
    }
}

// Whether a window manager has made the window an icon (a box the player minimised).
bool IsIconic(Display* display, Window window)
{
    // A window without the property leaves count at 0 and is taken as not iconic. The count and
    // format are tested before data is read, and Xlib hands out 32-bit items as longs whatever the
    // size of a long, hence the cast.
    const Atom state = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const bool iconic
        = XGetWindowProperty(display, window, state, 0, 1, False, state, &type, &format, &count, &left, &data)
            == Success
        && format == 32 && count == 1 && *reinterpret_cast<long*>(data) == IconicState;
    if (data)
        XFree(data);
    return iconic;
}

// What one showing holds on the display, and where its text is scrolled to. A window that the
// server has reported gone is not destroyed again (window is 0 then).
struct Box {
    // Borrowed, not owned: the connection has to outlive the Box, whose destructor still makes
    // calls on it.
    Display* display;
    XFontStruct* font = nullptr;
    Window window = 0;
    GC gc = nullptr;
    MessageBoxLayout layout;
    std::vector<std::vector<XChar2b>> lines;
    std::vector<std::vector<XChar2b>> labels;
    std::size_t firstLine = 0;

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
    // A copy would free the same font, GC and window a second time.
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    // The button under the point, or -1.
    int ButtonAt(int x, int y) const
    {
        // The index returned also selects the entry in the button list given to Run.
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            if (layout.buttons[i].Contains(x, y))
                return static_cast<int>(i);
        }
        return -1;
    }

    // Moves the text by lines (up when negative), drawn again when that changed what is shown.
    void Scroll(long by, const std::vector<MessageBoxButton>& answers)
    {
        // Scrolled limits the move, so a key that scrolls by 0 or a wheel turn at either end gives
        // the same line and costs no redraw.
        const std::size_t first = layout.Scrolled(firstLine, by);
        if (first == firstLine)
            return;
        firstLine = first;
        Draw(answers);
    }

    // A click on the scroll bar pages towards it, as scroll bars do.
    void ClickScrollBar(int y, const std::vector<MessageBoxButton>& answers)
    {
        // A click on the thumb itself falls between the two tests and moves nothing.
        const MessageBoxRect thumb = layout.Thumb(firstLine);
        if (y < thumb.y)
            Scroll(-layout.Page(), answers);
        else if (y >= thumb.y + thumb.height)
            Scroll(layout.Page(), answers);
    }

    void Draw(const std::vector<MessageBoxButton>& answers) const
    {
        // Everything is painted anew from firstLine, so no earlier drawing has to be tracked. The
        // window, GC, font and glyph lists have to be set before this is called.
        XClearWindow(display, window);
        for (std::size_t i = 0; i < layout.visibleLines && firstLine + i < lines.size(); ++i) {
            const std::vector<XChar2b>& line = lines[firstLine + i];
            XDrawString16(display, window, gc, layout.text.x,
                layout.text.y + font->ascent + static_cast<int>(i) * layout.lineHeight, line.data(),
                static_cast<int>(line.size()));
        }
        if (layout.Scrolls()) {
            const MessageBoxRect& bar = layout.scrollBar;
            const MessageBoxRect thumb = layout.Thumb(firstLine);
            // XDrawRectangle covers one pixel more than the width and height it is given, so 1 is
            // taken off to stay inside the rectangle.
            XDrawRectangle(display, window, gc, bar.x, bar.y, static_cast<unsigned>(bar.width - 1),
                static_cast<unsigned>(bar.height - 1));
            // The thumb is inset by 2 pixels on each side. The lower limit of 1 keeps a very short
            // thumb visible and its height from going negative before the cast to unsigned.
            XFillRectangle(display, window, gc, thumb.x + 2, thumb.y + 2,
                static_cast<unsigned>(thumb.width - 4), static_cast<unsigned>(std::max(thumb.height - 4, 1)));
        }
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const MessageBoxRect& b = layout.buttons[i];
            XDrawRectangle(display, window, gc, b.x, b.y, static_cast<unsigned>(b.width - 1),
                static_cast<unsigned>(b.height - 1));
            // The default button gets a second frame one pixel inside the first: for a width of 80
            // the outer one spans columns 0 to 79 and the inner one 1 to 78.
            if (answers[i].isDefault)
                XDrawRectangle(display, window, gc, b.x + 1, b.y + 1, static_cast<unsigned>(b.width - 3),
                    static_cast<unsigned>(b.height - 3));
            // Centres the label by its baseline: a height of 26 with ascent 11 and descent 2 puts
            // it at 17, leaving 6 pixels above the text and 7 below.
            const int textWidth = TextWidth(*font, labels[i]);
            XDrawString16(display, window, gc, b.x + (b.width - textWidth) / 2,
                b.y + (b.height + font->ascent - font->descent) / 2, labels[i].data(),
                static_cast<int>(labels[i].size()));
        }
        XFlush(display);
    }
};

} // namespace

// The owner is reduced to its X window id here, so Run needs only that number and not the SDL
// window.
MessageBoxWindow::MessageBoxWindow(std::string caption, std::string text,
    std::vector<MessageBoxButton> buttons, SDL_Window* owner, MessageBoxRect screen)
    : mCaption(std::move(caption))
    , mText(std::move(text))
    , mButtons(std::move(buttons))
    , mOwner(XWindowOf(owner))
    , mScreen(screen)
{
}

int MessageBoxWindow::Run(bool (*endRequested)()) const
{
    const auto ended = [endRequested] { return endRequested && endRequested(); };
    // Asked before connecting, so a program that is already quitting never flashes a box.
    if (ended())
        return kEnded;
    // A connection of the box's own, as the thread that shows it may not be the window's; what
    // breaks on it ends the box as closed and the program goes on.
    const MessageBoxConnection connection;
    Display* display = connection.Get();
    if (!display)
        return kNotShown;
    // Declared after the connection and so destroyed before it, which lets the destructor free its
    // resources on a display that is still open.
    Box box(display);
    for (const char* name : kFonts) {
        // The first font that loads is kept and belongs to the Box from then on.
        if ((box.font = XLoadQueryFont(display, name)))
            break;
    }
    if (!box.font)
        return kNotShown;

    const int screen = DefaultScreen(display);
    // Centred on the screen area it was given, else on the X screen.
    const MessageBoxRect area = mScreen.width > 0 && mScreen.height > 0
        ? mScreen
        : MessageBoxRect { 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen) };
    MessageBoxFont measures;
    // Measures the same glyphs that Draw paints, '?' replacements included, so wrapping and
    // centring agree with what appears.
    measures.width
        = [&box](std::string_view text) { return TextWidth(*box.font, FontText(text, *box.font)); };
    measures.lineHeight = box.font->ascent + box.font->descent + 2;
    std::vector<std::string> labels;
    for (const MessageBoxButton& button : mButtons) {
        labels.emplace_back(button.label);
        box.labels.push_back(FontText(button.label, *box.font));
    }
    // The lines are turned into glyphs once here, not at each redraw.
    box.layout = LayOutMessageBox(mText, labels, measures, area.width, area.height);
    for (const std::string& line : box.layout.lines)
        box.lines.push_back(FontText(line, *box.font));
    const int width = box.layout.width;
    const int height = box.layout.height;

    const bool trueColour = DefaultDepth(display, screen) >= 24;
    // A box larger than the area starts at the area's top left corner instead of off it. For an
    // area at x 1920 that is 1920 wide, a box of 400 goes to 1920 + 760 = 2680.
    box.window = XCreateSimpleWindow(display, RootWindow(display, screen),
        area.x + std::max(0, (area.width - width) / 2), area.y + std::max(0, (area.height - height) / 2),
        static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
        trueColour ? kInk : BlackPixel(display, screen),
        trueColour ? kBackground : WhitePixel(display, screen));
    const std::string latin1 = Latin1(mCaption);
    XStoreName(display, box.window, latin1.c_str());
    // Carries the full caption for window managers that read the UTF-8 name; the length is in
    // bytes, not characters.
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_NAME", False),
        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
        reinterpret_cast<const unsigned char*>(mCaption.data()), static_cast<int>(mCaption.size()));
    Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    Atom closing = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Asks the window manager to send a message when the frame is closed, which the loop answers
    // with kClosed, instead of cutting the connection.
    XSetWMProtocols(display, box.window, &closing, 1);
    XSizeHints size {};
    size.flags = PPosition | PMinSize | PMaxSize;
    // Equal limits ask for a fixed size; the layout is made once and is not redone for another
    // size.
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    XSetWMNormalHints(display, box.window, &size);
    if (mOwner)
        XSetTransientForHint(display, box.window, mOwner);
    box.gc = XCreateGC(display, box.window, 0, nullptr);
    XSetFont(display, box.gc, box.font->fid);
    XSetForeground(display, box.gc, trueColour ? kInk : BlackPixel(display, screen));
    // Events are selected before the window is mapped, or the first Expose, which triggers the
    // first drawing, could be missed.
    XSelectInput(display, box.window,
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XMapRaised(display, box.window);
    XFlush(display);

    // Gives the id of the first button with the role, or 0 when none has it. The loop reads 0 as
    // no answer yet, so Escape does nothing in a box without an escape button, and a button's id
    // has to be other than 0.
    const auto answerWith = [this](bool MessageBoxButton::*role) {
        for (const MessageBoxButton& button : mButtons)
            if (button.*role)
                return button.id;
        return 0;
    };
    // The button the left mouse button went down on, or -1.
    int pressed = -1;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            int answer = 0;
            switch (event.type) {
            case Expose:
                // The server may split one exposure into several events; as Draw repaints
                // everything, only the last of them matters.
                if (event.xexpose.count == 0)
                    box.Draw(mButtons);
                break;
            case KeyPress: {
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Return || key == XK_KP_Enter)
                    answer = answerWith(&MessageBoxButton::isDefault);
                else if (key == XK_Escape)
                    answer = answerWith(&MessageBoxButton::isEscape);
                else
                    box.Scroll(ScrollKey(key, box.layout), mButtons);
                break;
            }
            case ButtonPress:
                // The bar's rectangle is empty when the text fits, so this test then fails and the
                // click goes on to the buttons. X reports the wheel as mouse buttons 4 (up) and 5
                // (down).
                if (event.xbutton.button == Button1
                    && box.layout.scrollBar.Contains(event.xbutton.x, event.xbutton.y))
                    box.ClickScrollBar(event.xbutton.y, mButtons);
                else if (event.xbutton.button == Button1)
                    pressed = box.ButtonAt(event.xbutton.x, event.xbutton.y);
                else if (event.xbutton.button == Button4 || event.xbutton.button == Button5)
                    box.Scroll(event.xbutton.button == Button4 ? -kWheelLines : kWheelLines, mButtons);
                break;
            case ButtonRelease:
                // Counts as a click only when pressed and released over the same button, so moving
                // off it before letting go cancels.
                if (event.xbutton.button == Button1 && pressed >= 0
                    && box.ButtonAt(event.xbutton.x, event.xbutton.y) == pressed)
                    answer = mButtons[static_cast<std::size_t>(pressed)].id;
                pressed = -1;
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == closing)
                    return kClosed;
                break;
            case DestroyNotify:
                // Another client destroyed the window: nobody can answer the box any more.
                if (event.xdestroywindow.window == box.window) {
                    box.window = 0;
                    return kClosed;
                }
                break;
            case UnmapNotify:
                // Taken off the screen by another client: a box that waits for an answer stays in
                // view, unless the player made it an icon.
                if (event.xunmap.window == box.window && !IsIconic(display, box.window))
                    XMapRaised(display, box.window);
                break;
            default:
                break;
            }
            if (answer != 0)
                return answer;
        }
        if (connection.Lost())
            return kClosed;
        // Clearing the id keeps the Box from destroying a window that is not there.
        if (connection.WindowRefused()) {
            box.window = 0;
            return kClosed;
        }
        if (ended())
            return kEnded;
        // Xlib's queue is empty here, so the wait is on the socket itself. The result is not
        // needed: new data and a timeout both lead back to the checks above.
        pollfd wait { ConnectionNumber(display), POLLIN, 0 };
        poll(&wait, 1, kLookEveryMs);
    }
}

} // namespace compat

#pragma once

// A message box window on the X display, drawn with the server's own fonts where its layout puts
// things; a text taller than the screen scrolls with the wheel, the arrow and page keys, Home, End
// and a click on its scroll bar. Its loop is ours: it asks the caller's end request between
// events, so that no box outlasts a quit, on whichever thread it is shown.

#include "compat/win32/MessageBoxLayout.h"
#include "compat/win32/WinMessageBox.h"

#include <string>
#include <vector>

struct SDL_Window;

namespace compat {

class MessageBoxWindow {
public:
    // What Run answers besides a button's id.
    static constexpr int kNotShown = 0; // no X display or font to show it with
    // Closed through its frame, or as good as: its window destroyed by another client, or its
    // connection to the display cut.
    static constexpr int kClosed = -1;
    static constexpr int kEnded = -2; // the end request said so

    // UTF-8 caption and text, wrapped and scrolled to fit the screen area (in the X screen's
    // coordinates; the whole X screen when empty) that the box is centred on; owner is the window
    // the box belongs to, or null.
    MessageBoxWindow(std::string caption, std::string text, std::vector<MessageBoxButton> buttons,
        SDL_Window* owner, MessageBoxRect screen);

    // Shows the box and waits for its answer; endRequested (when not null) is asked before the box
    // opens and every few milliseconds while it is up.
    int Run(bool (*endRequested)()) const;

private:
    std::string mCaption;
    std::string mText;
    std::vector<MessageBoxButton> mButtons;
    unsigned long mOwner;
    MessageBoxRect mScreen;
};

} // namespace compat

#pragma once

// A message box window on the X display, drawn with the server's own fonts. Its loop is ours: it
// asks the caller's end request between events, so that no box outlasts a quit, on whichever
// thread it is shown.

#include "compat/win32/WinMessageBox.h"

#include <string>
#include <vector>

struct SDL_Window;

namespace compat {

class MessageBoxWindow {
public:
    // What Run answers besides a button's id.
    static constexpr int kNotShown = 0; // no X display or font to show it with
    static constexpr int kClosed = -1; // closed through its frame
    static constexpr int kEnded = -2; // the end request said so

    // UTF-8 caption and text (its lines as they are to be shown); owner is the window the box
    // belongs to, or null.
    MessageBoxWindow(
        std::string caption, std::string text, std::vector<MessageBoxButton> buttons, SDL_Window* owner);

    // Shows the box and waits for its answer; endRequested (when not null) is asked before the box
    // opens and every few milliseconds while it is up.
    int Run(bool (*endRequested)()) const;

private:
    std::string mCaption;
    std::string mText;
    std::vector<MessageBoxButton> mButtons;
    unsigned long mOwner;
};

} // namespace compat

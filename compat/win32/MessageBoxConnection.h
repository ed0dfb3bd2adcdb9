#pragma once

// A message box's own connection to the X display: whatever goes wrong on it ends that box and
// nothing else. Xlib hands a connection's errors to handlers that serve the whole process, and its
// default ones end the process; so the errors of a box's connection are taken on that connection
// alone (a request about a window that another client destroyed is refused), and the loss of the
// connection itself (the server cut it, as xkill or a desktop's "force quit" asks) is told apart
// from the loss of any other: the handler for that, which serves the whole process, is installed
// anew as each box opens, answers for the boxes' connections itself, and hands every other one to
// the handler that was installed before it (the program's own, which may save and end).

#include <X11/Xlib.h>

#include <atomic>

namespace compat {

class MessageBoxConnection {
public:
    // Connects to the default display; Get() is null when that failed.
    MessageBoxConnection();
    ~MessageBoxConnection();
    MessageBoxConnection(const MessageBoxConnection&) = delete;
    MessageBoxConnection& operator=(const MessageBoxConnection&) = delete;

    Display* Get() const { return mDisplay; }
    // The connection broke: nothing can be asked of the server on it any more.
    bool Lost() const { return mLost.load(); }
    // The server refused a request about a window or a picture of this connection as naming none:
    // another client destroyed the box's window.
    bool WindowRefused() const { return mWindowRefused.load(); }

private:
    friend struct MessageBoxConnectionHandlers;

    Display* mDisplay = nullptr;
    std::atomic<bool> mLost { false };
    std::atomic<bool> mWindowRefused { false };
};

} // namespace compat

#include "compat/win32/MessageBoxConnection.h"

#include <algorithm>
#include <mutex>
#include <vector>

// Last: it defines min and max as macros. It declares the hook for a connection's own errors.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace compat {

namespace {

// The boxes' connections that are open, and the handler that hears of the loss of any other
// connection. A connection is known here until it is closed, so its lock is one that the thread
// closing it may take again from inside Xlib's handlers.
struct Registry {
    std::recursive_mutex lock;
    std::vector<MessageBoxConnection*> open;
    XIOErrorHandler others = nullptr;

    MessageBoxConnection* Find(Display* display) const
    {
        const auto found = std::find_if(open.begin(), open.end(),
            [display](const MessageBoxConnection* connection) { return connection->Get() == display; });
        return found == open.end() ? nullptr : *found;
    }
};

Registry& Connections()
{
    // Never destroyed: a connection may break while the program ends.
    static Registry* registry = new Registry;
    return *registry;
}

// Xlib calls this first for any broken connection, on the thread that found it broken. For a box's
// connection it returns, and Xlib then calls that connection's own exit handler, which ends the
// box; the others go to the handler that was installed before, which may end the process.
int OnBrokenConnection(Display* display)
{
    XIOErrorHandler others = nullptr;
    {
        Registry& registry = Connections();
        const std::lock_guard held(registry.lock);
        if (registry.Find(display))
            return 0;
        others = registry.others;
    }
    return others(display);
}

} // namespace

struct MessageBoxConnectionHandlers {
    // Every error on a box's connection: kept, never passed on to the process's handler.
    static Bool OnError(Display* display, XErrorEvent* error, xError*)
    {
        Registry& registry = Connections();
        const std::lock_guard held(registry.lock);
        if (MessageBoxConnection* connection = registry.Find(display)) {
            if (error->error_code == BadWindow || error->error_code == BadDrawable)
                connection->mWindowRefused = true;
        }
        return False;
    }

    static void OnLost(Display*, void* connection)
    {
        static_cast<MessageBoxConnection*>(connection)->mLost = true;
    }
};

MessageBoxConnection::MessageBoxConnection()
    : mDisplay(XOpenDisplay(nullptr))
{
    if (!mDisplay)
        return;
    XSetIOErrorExitHandler(mDisplay, &MessageBoxConnectionHandlers::OnLost, this);
    for (int code = 1; code < 256; ++code)
        XESetWireToError(mDisplay, code, &MessageBoxConnectionHandlers::OnError);
    Registry& registry = Connections();
    const std::lock_guard held(registry.lock);
    registry.open.push_back(this);
    // Installed again for every box: the program may have put its own handler in its place since.
    const XIOErrorHandler installed = XSetIOErrorHandler(&OnBrokenConnection);
    if (installed != &OnBrokenConnection)
        registry.others = installed;
}

MessageBoxConnection::~MessageBoxConnection()
{
    if (!mDisplay)
        return;
    // Known as a box's until it is closed: closing may still find it broken. The registry is not held
    // meanwhile: Xlib calls the handlers, which take it, under the connection's own lock.
    XCloseDisplay(mDisplay);
    Registry& registry = Connections();
    const std::lock_guard held(registry.lock);
    std::erase(registry.open, this);
}

} // namespace compat

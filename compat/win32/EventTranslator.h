#pragma once

// Turns SDL events into the window messages Windows would have sent for the same input.

#include "compat/win32/WinMessage.h"

#include <string>
#include <vector>

union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;
struct SDL_WindowEvent;

namespace compat {

class EventTranslator {
public:
    // Appends the messages of one event, in the order Windows sends them. Events of windows that
    // are not ours make none; keyboard events without a window go to the focus window.
    void Translate(const SDL_Event& event, std::vector<MSG>& out);

private:
    void Key(const SDL_KeyboardEvent& key, std::vector<MSG>& out);
    void Text(const char* utf8, unsigned windowId, std::vector<MSG>& out);
    void Button(const SDL_MouseButtonEvent& button, std::vector<MSG>& out);
    void Wheel(const SDL_MouseWheelEvent& wheel, std::vector<MSG>& out);
    void Window(const SDL_WindowEvent& window, std::vector<MSG>& out);
    void Drop(const SDL_Event& event, std::vector<MSG>& out);
    WPARAM MouseKeyState() const;

    unsigned modifiers_ = 0; // SDL modifier state as of the last key event
    WPARAM buttons_ = 0; // MK_ bits of the mouse buttons held
    bool dropping_ = false;
    unsigned dropWindowId_ = 0;
    std::vector<std::string> dropped_;
};

} // namespace compat

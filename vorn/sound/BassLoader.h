#pragma once

// Loads "bass.dll" from the program's folder, resolves the functions of the version it reports and
// starts it. Loads are counted: the last Unload stops and frees the library.

#include "compat/win32/WinTypes.h"

namespace vorn::sound {

class BassLoader {
public:
    // The output device opened by default: the system's default device.
    static constexpr int kDefaultOutput = 1;
    // No output at all: whoever drives the library pulls the mix itself (headless tools, tests).
    static constexpr int kNoOutput = 0;

    // True when the library is loaded and started. A failed load leaves nothing loaded, so that a
    // later attempt starts afresh.
    static bool Load(HWND window);
    static void Unload();

    // The device that the next Load starts the library on.
    static void SetOutputDevice(int device);
};

} // namespace vorn::sound

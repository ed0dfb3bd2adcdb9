#pragma once

// A cursor that the system draws: one of its own shapes, one the program builds, or one read
// from a cursor file.

#include "compat/win32/WinTypes.h"
#include "vorn/render/Cursor.h"

namespace vorn {

class WinCursor : public Cursor {
public:
    // Takes the handle over; it is destroyed with this object.
    explicit WinCursor(HCURSOR handle);
    ~WinCursor() override;
    WinCursor(const WinCursor&) = delete;
    WinCursor& operator=(const WinCursor&) = delete;

    void Activate() override;

    HCURSOR Handle() const { return mHandle; }

private:
    HCURSOR mHandle;
};

} // namespace vorn

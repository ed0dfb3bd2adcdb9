#pragma once

// A mouse cursor. The render draws an active image cursor last into each frame, at the mouse
// position in game coordinates.

#include "vorn/core/GCRefable.h"

#include <boost/intrusive_ptr.hpp>

namespace vorn {

class Render;

class Cursor : public Zeth::GCRefable {
public:
    // A system cursor from a ".cur" or ".ani" file of the data folders or archives. A name without
    // either ending is tried with ".cur" and then ".ani" appended. Null when none is found.
    static boost::intrusive_ptr<Cursor> LoadFromPak(const char* name);

    // Makes this cursor the visible one.
    virtual void Activate() = 0;
    virtual void Deactivate() { mActive = false; }
    // Only cursors that the render draws implement these.
    virtual void Draw(Render& render, int x, int y);
    virtual void Update(unsigned ms);

    bool IsActive() const { return mActive; }

protected:
    bool mActive = false;
};

} // namespace vorn

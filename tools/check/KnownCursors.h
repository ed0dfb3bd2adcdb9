#pragma once

// The cursors that content may choose once the game has loaded its resources: the built-in ones and
// those that the resource group "Cursors" of the game's manifest adds, each under its record's id.
// A level chooses its cursor by index and an object by name; one that chooses none leaves the
// default cursor where the content meant another, and the game says nothing.

#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <string>

namespace content {

class KnownCursors {
public:
    // From the mounted data's manifest; the built-in cursors alone when it has no group "Cursors".
    KnownCursors();

    // Whether the name, as an object's "cursor_id" gives it, chooses a cursor.
    bool Named(const char* name) const;
    // Whether the index, as a level's "cursor_id" gives it, chooses a cursor.
    bool Indexed(int index) const;
    // What content may name besides the built-in cursors, for a sentence.
    std::string CustomNames() const;
    // The highest index that chooses a cursor.
    int LastIndex() const;

private:
    vorn::vector<nstd::string> mCustom;
};

} // namespace content

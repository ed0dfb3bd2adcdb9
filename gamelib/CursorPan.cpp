/*
 * Forwards each pan request to one replaceable function, asked anew every time.
 */
#include "gamelib/CursorPan.h"

namespace gamelib {

namespace {

CursorPanSource gSource = nullptr;

} // namespace

void SetCursorPanSource(CursorPanSource source)
{
    gSource = source;
}

float CursorPan()
{
    return gSource ? gSource() : 0.0f;
}

} // namespace gamelib

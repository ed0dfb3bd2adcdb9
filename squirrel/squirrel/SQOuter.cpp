#include "squirrel/squirrel/SQOuter.h"

#include "squirrel/squirrel/SQVM.h"

SQOuter::~SQOuter()
{
    // An outer still open is on its thread's or generator's list; unlink it so that nothing closes it later.
    if (!isOpen())
        return;
    SQOuter** link = _parked ? &_parked->_outers : (_owner ? &_owner->_openOuters : nullptr);
    if (!link)
        return;
    while (*link && *link != this)
        link = &(*link)->_nextOpen;
    if (*link)
        *link = _nextOpen;
}

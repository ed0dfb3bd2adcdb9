#include "squirrel/squirrel/SQOuter.h"

#include "squirrel/squirrel/SQVM.h"

SQOuter::~SQOuter()
{
    // An outer still open is on its thread's list; unlink it so closing frames never sees it again.
    if (isOpen() && _owner) {
        SQOuter** link = &_owner->_openOuters;
        while (*link && *link != this)
            link = &(*link)->_nextOpen;
        if (*link)
            *link = _nextOpen;
    }
}

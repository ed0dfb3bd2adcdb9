/*
 * Each function pushes name, then value, which leaves the target table at -3 for sq_newslot, which
 * pops both.
 */
#include "SQStdRegistration.h"

void sqstdRegisterInteger(HSQUIRRELVM v, const SQChar* name, SQInteger value)
{
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, value);
    sq_newslot(v, -3, SQFalse);
}

void sqstdRegisterFloat(HSQUIRRELVM v, const SQChar* name, SQFloat value)
{
    sq_pushstring(v, name, -1);
    sq_pushfloat(v, value);
    sq_newslot(v, -3, SQFalse);
}

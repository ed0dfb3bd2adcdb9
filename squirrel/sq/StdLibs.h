// The standard libraries that the sq runner gives a script, which the conformance tests give theirs
// too, so that a script runs there as it runs in the runner.
#pragma once

#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdio.h"
#include "squirrel/include/sqstdmath.h"
#include "squirrel/include/sqstdstring.h"
#include "squirrel/include/sqstdsystem.h"
#include "squirrel/include/squirrel.h"

// Registers every standard library into the root table, in the engine's order.
inline void registerStdLibs(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    sqstd_register_iolib(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sqstd_register_systemlib(v);
    sq_pop(v, 1);
}

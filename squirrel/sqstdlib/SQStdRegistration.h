// Binding of a standard library's functions and constants into a table or class; the functions
// go in with sqRegisterFunctions, as the base library's do.
#pragma once

#include "squirrel/include/squirrel.h"
#include "squirrel/squirrel/SQBaseLib.h"

// Binds an integer, float constant under a name into the table on top of the stack.
void sqstdRegisterInteger(HSQUIRRELVM v, const SQChar* name, SQInteger value);
void sqstdRegisterFloat(HSQUIRRELVM v, const SQChar* name, SQFloat value);

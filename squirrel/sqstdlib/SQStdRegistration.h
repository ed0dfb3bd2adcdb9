// Binding of a standard library's functions into a table or class.
#pragma once

#include "squirrel/include/squirrel.h"

// Binds every entry of a list ended by a null name into the table or class on top of the stack, each
// as a named native closure with its parameter check.
void sqstdRegisterFunctions(HSQUIRRELVM v, const SQRegFunction* functions);

// Binds an integer, float constant under a name into the table on top of the stack.
void sqstdRegisterInteger(HSQUIRRELVM v, const SQChar* name, SQInteger value);
void sqstdRegisterFloat(HSQUIRRELVM v, const SQChar* name, SQFloat value);

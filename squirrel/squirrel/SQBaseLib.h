// The base library every virtual machine starts with, bound in its root table.
#pragma once

#include "squirrel/include/squirrel.h"

void sqRegisterBaseLib(HSQUIRRELVM v);

// Binds every entry of a list ended by a null name into the table or class on top of the stack, each
// as a named native closure with its parameter check.
void sqRegisterFunctions(HSQUIRRELVM v, const SQRegFunction* functions);

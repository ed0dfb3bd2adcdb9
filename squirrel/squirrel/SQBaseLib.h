// The base library every virtual machine starts with, bound in its root table.
#pragma once

#include "squirrel/include/squirrel.h"

void sqRegisterBaseLib(HSQUIRRELVM v);

// Binds the functions of a null-terminated list into the table on top of the stack.
void sqRegisterFunctions(HSQUIRRELVM v, const SQRegFunction* functions);

// Checks a compiled function read from outside before it may run: the interpreter trusts every
// operand of its code, so a register, constant, outer, nested function or jump that does not fit the
// function it belongs to would reach memory that is not the script's.
#pragma once

#include "squirrel/squirrel/SQFunctionProto.h"

#include <string>

// Empty when the function, and every function nested in it, fits; otherwise what does not. The main
// function of a stream is made into a closure with neither outers nor default values.
std::string sqCheckMainFunction(const SQFunctionProto& main);

// Translates script text into a function prototype in one pass, allocating registers as it goes.
#pragma once

#include "squirrel/squirrel/SQFunctionProto.h"
#include "squirrel/squirrel/SQLexer.h"

#include <functional>
#include <string>

struct SQVM;

// Compiles the whole text into the prototype of a function taking `this` and varargs; throws
// SQCompileError on the first error.
Value sqCompile(SQVM* vm, std::function<SQInteger()> read, const SQChar* sourceName);

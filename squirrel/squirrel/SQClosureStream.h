// Compiled functions written to and read back from a byte stream, so that scripts can ship precompiled.
#pragma once

#include "squirrel/squirrel/SQFunctionProto.h"

#include <string>

// Writes the function and everything nested in it; false when a write fails or a constant cannot be stored.
bool sqWriteFunction(SQFunctionProto* proto, SQWRITEFUNC write, SQUserPointer up);

// Reads a function written by sqWriteFunction; null (with `error` set) when the stream is not one or
// its code does not fit its function.
Value sqReadFunction(SQSharedState* ss, SQREADFUNC read, SQUserPointer up, std::string& error);

// Compiled functions written to and read back from a byte stream, so that scripts can ship precompiled.
#pragma once

#include "squirrel/squirrel/SQFunctionProto.h"

#include <string>

// Writes the function and everything nested in it; false when a write fails or a constant cannot be stored.
bool sqWriteFunction(SQFunctionProto* proto, SQWRITEFUNC write, SQUserPointer up);

// Reads a function written by sqWriteFunction, of this format version or an earlier one; null (with
// `error` set) when the stream is not one, is of a version this program does not read, or its code does
// not fit its function.
Value sqReadFunction(SQSharedState* ss, SQREADFUNC read, SQUserPointer up, std::string& error);

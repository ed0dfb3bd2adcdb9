#pragma once

#include "vorn/core/String.h"

namespace vorn {

// Numbers in text, always in the "C" locale. A text that holds no number leaves the output as it
// was and gives false.
bool StringToFloat(const char* text, float& out);
bool StringToFloat(const nstd::string& text, float& out);
// Decimal first; a text that is not decimal is tried as hexadecimal without a prefix ("ff").
bool StringToInt(const char* text, int& out);
bool StringToInt(const nstd::string& text, int& out);
int StringToIntOr(const nstd::string& text, int fallback);

// Comma-separated lists: an empty field reads as 0. At most max values are stored; returns the
// number stored.
int ParseFloatList(const nstd::string& text, float* out, int max);
int ParseIntList(const nstd::string& text, int* out, int max);

nstd::string IntToString(int value);

} // namespace vorn

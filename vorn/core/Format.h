#pragma once

#include "vorn/core/String.h"

namespace vorn {

// printf-style formatting into a new string, in the "C" locale. Output of up to 8191 characters
// needs no heap buffer; output longer than 2,096,896 characters gives the empty string.
nstd::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vorn

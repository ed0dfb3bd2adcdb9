#pragma once

#include "vorn/core/String.h"

namespace vorn {

// Case folding and white space follow the "C" locale: only ASCII letters and blanks count, so
// UTF-8 sequences pass through untouched.
void ToLowerInPlace(nstd::string& text);
void ToUpperInPlace(nstd::string& text);
nstd::string ToLower(const nstd::string& text);
nstd::string ToUpper(const nstd::string& text);
nstd::string Trim(const nstd::string& text);

// The text before / after the first delimiter; the whole text when there is none.
nstd::string BeforeChar(const nstd::string& text, char delimiter);
nstd::string AfterChar(const nstd::string& text, char delimiter);

// Turns each backslash followed by "n" into a newline, as texts in data files write them.
nstd::string UnescapeNewlines(const nstd::string& text);

} // namespace vorn

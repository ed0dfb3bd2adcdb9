#pragma once

// Capitals of the letters a player may write: the Latin letters of the Latin-1 and Latin Extended-A
// blocks, and the Romanian comma-below letters, the ones the game's fonts carry. A fixed table,
// so the answer never depends on the user's locale; letters without a capital of their own in these
// blocks (ß, ĸ, ŉ) and everything outside them are left as they are.

#include "vorn/core/String.h"

#include <cstdint>

namespace vorn {

std::uint32_t UpperCaseLetter(std::uint32_t letter);

// The UTF-8 text with every letter above in its capital; bytes that are not UTF-8 pass unchanged.
nstd::string ToUpperLetters(const nstd::string& text);

} // namespace vorn

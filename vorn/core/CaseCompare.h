#pragma once

// Names, ids and keys of data files match without regard to case. Only ASCII letters fold, so the
// result does not depend on the locale and UTF-8 text compares byte for byte.

namespace vorn {

// Negative, zero or positive as a sorts before, equal to or after b.
int CompareNoCase(const char* a, const char* b);

inline bool EqualsNoCase(const char* a, const char* b)
{
    return CompareNoCase(a, b) == 0;
}

} // namespace vorn

/*
 * Compares zero-terminated strings by unsigned bytes after lowering ASCII letters, so bytes above
 * 127 sort after ASCII.
 */
#include "vorn/core/CaseCompare.h"

namespace vorn {

namespace {

unsigned char FoldAscii(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

} // namespace

int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = FoldAscii(*a);
        unsigned char y = FoldAscii(*b);
        // A prefix sorts first, since its terminator is the lowest byte: "ab" against "abc" gives
        // 0 - 99.
        if (x != y || x == 0)
            return x - y;
    }
}

} // namespace vorn

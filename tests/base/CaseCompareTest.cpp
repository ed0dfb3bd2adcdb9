#include "vorn/core/CaseCompare.h"

#include <gtest/gtest.h>

TEST(CaseCompare, FoldsAsciiLettersOnly)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        { "Localize", "LOCALIZE", 0 }, { "", "", 0 }, { "abc", "ABD", -1 }, { "ab", "ABC", -1 },
        { "b", "A", 1 }, { "_", "a", -1 }, // '_' lies between the cases: folding to lower case sorts it first
        { "\xc3\xa4", "\xc3\x84", 1 }, // UTF-8 letters compare byte for byte
    };
    for (const Case& c : cases) {
        int result = vorn::CompareNoCase(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
}

#include "vorn/core/LetterCase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale.h>

TEST(LetterCase, NamesInAnyLetterMeetInCapitals)
{
    const struct {
        const char* typed;
        const char* capitals;
    } cases[] = {
        { "Jos\xc3\xa9 M\xc3\xbcller", "JOS\xc3\x89 M\xc3\x9cLLER" }, // José Müller
        { "\xc5\x81ucja \xc5\x82", "\xc5\x81UCJA \xc5\x81" }, // Łucja ł
        { "c\xc5\x93ur", "C\xc5\x92UR" }, // cœur
        { "\xc8\x99i \xc8\x9b", "\xc8\x98I \xc8\x9a" }, // și ț
        { "\xc3\xbf", "\xc5\xb8" }, // ÿ has its capital in the next block
        { "Stra\xc3\x9f"
          "e",
            "STRA\xc3\x9f"
            "E" }, // ß has no single capital
        { "a\xc3\xb7"
          "b",
            "A\xc3\xb7"
            "B" }, // ÷ is no letter
        { "\xe4\xb8\xad", "\xe4\xb8\xad" }, // nor is 中 among the letters
        { "\xff"
          "a\xc3",
            "\xff"
            "A\xc3" }, // bytes that are not UTF-8 pass unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(vorn::ToUpperLetters(c.typed), c.capitals) << c.typed;
}

// The table agrees with the C library's capitals in a fixed UTF-8 locale over every letter the fonts
// carry, except where the library's capital lies outside them (µ has a Greek one).
TEST(LetterCase, TheTableAgreesWithTheCLibrary)
{
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8)
        GTEST_SKIP() << "no C.UTF-8 locale";
    const auto check = [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t c = first; c <= last; ++c) {
            const auto library = static_cast<std::uint32_t>(towupper_l(static_cast<wint_t>(c), utf8));
            if (c == 0xB5)
                continue;
            EXPECT_EQ(vorn::UpperCaseLetter(c), library) << std::hex << c;
        }
    };
    check(0, 0x17F);
    check(0x218, 0x21B);
    freelocale(utf8);
}

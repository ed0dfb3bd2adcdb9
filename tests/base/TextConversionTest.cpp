/*
 * Pins down how text becomes numbers and back, how formatted output grows up to its limit, and how
 * strings are trimmed, cut and converted between UTF-8 and UTF-16. Several tests walk a table of
 * inputs and expected results, so a new edge case is usually a new row. The conversion tests also
 * check what is left in the output after a failure or in a short buffer. The locale test changes
 * process-wide state and has to put it back before it ends.
 */
#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"
#include "vorn/core/Format.h"
#include "vorn/core/NumberText.h"
#include "vorn/core/StringOps.h"
#include "vorn/core/utf8.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using nstd::string;

TEST(NumberText, StringToIntTriesDecimalThenHex)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Decimal reading stops at the first character that does not fit, so "12abc" gives 12. Hex is
    // tried only when no decimal digit was found: "ff" gives 255, but "0x1F" already yields the
    // decimal 0 before the x.
    const Case cases[] = {
        { "12abc", true, 12 },
        { "ff", true, 255 },
        { "0x1F", true, 0 },
        { "-42", true, -42 },
        { "  7", true, 7 },
        { "xyz", false, -1 },
        { "", false, -1 },
    };
    for (const Case& c : cases) {
        // The failing rows expect this -1 back, which proves that a failed parse leaves the output
        // untouched.
        int value = -1;
        EXPECT_EQ(vorn::StringToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(vorn::StringToIntOr("zz", 9), 9);
    EXPECT_EQ(vorn::StringToIntOr("3", 9), 3);
}

TEST(NumberText, Floats)
{
    float value = -1.0f;
    EXPECT_TRUE(vorn::StringToFloat("2.5", value));
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FALSE(vorn::StringToFloat(string("abc"), value));
    EXPECT_FLOAT_EQ(value, 2.5f);

    float list[4] = {};
    EXPECT_EQ(vorn::ParseFloatList("1.5,-2.25", list, 4), 2);
    EXPECT_FLOAT_EQ(list[0], 1.5f);
    EXPECT_FLOAT_EQ(list[1], -2.25f);
}

// Compiles the German locale (decimal comma) into the folder with the system's localedef; true
// when the process can then select it through LOCPATH.
bool MakeGermanLocale(const std::filesystem::path& folder)
{
    const std::string output = (folder / "de_DE.UTF-8").string();
    const char* argv[] = { "localedef", "-i", "de_DE", "-f", "UTF-8", output.c_str(), nullptr };
    pid_t pid = 0;
    // The program is looked up through PATH, and a failed start comes back as a nonzero return
    // value.
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    // The order matters: the child is waited for first, and LOCPATH is set only after it exited
    // normally with 0, so a failed build leaves the environment as it was.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0
        && setenv("LOCPATH", folder.c_str(), 1) == 0;
}

TEST(NumberText, NumbersIgnoreAProcessLocaleWithADecimalComma)
{
    testing_support::TempDir folder;
    ASSERT_TRUE(MakeGermanLocale(folder.path())) << "localedef and the locale sources (package locales) are needed";
    // The text is copied because a later setlocale call may overwrite the storage the returned
    // pointer refers to.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
    // Without a decimal comma in force, the checks below would pass without proving anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // A parser that followed the locale would stop at the dot and read 2 from "2.5".
    float value = -1.0f;
    EXPECT_TRUE(vorn::StringToFloat("2.5", value));
    float list[2] = {};
    EXPECT_EQ(vorn::ParseFloatList("1.5,2", list, 2), 2);
    string formatted = vorn::Format("%.2f", 3.14159);
    // The results are gathered under the German locale but compared after it is undone, so a
    // failed check cannot leave it set for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    unsetenv("LOCPATH");
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FLOAT_EQ(list[0], 1.5f);
    EXPECT_EQ(formatted, "3.14");
}

TEST(NumberText, IntListsCountEmptyFieldsAsZero)
{
    struct Case {
        const char* text;
        int max;
        std::vector<int> expected;
    };
    // A comma always opens another field, so "1,2," has three, the last one read as 0. Wholly
    // empty text has no fields, and a maximum of 0 stores nothing.
    const Case cases[] = {
        { "1,2,", 8, { 1, 2, 0 } },
        { "1,2,", 1, { 1 } },
        { "4,,6", 8, { 4, 0, 6 } },
        { "", 8, {} },
        { "5", 0, {} },
        { " 7, 8", 8, { 7, 8 } },
    };
    for (const Case& c : cases) {
        int out[8] = {};
        int count = vorn::ParseIntList(c.text, out, c.max);
        EXPECT_EQ(std::vector<int>(out, out + count), c.expected) << c.text << " max " << c.max;
    }
    // Written as a subtraction because 2147483648 does not fit an int, so negating it directly
    // would give a wider type.
    EXPECT_EQ(vorn::IntToString(-2147483647 - 1), "-2147483648");
}

TEST(Format, ShortAndLongOutputsUpToTheLimit)
{
    EXPECT_EQ(vorn::Format("%.2f|%d|%s", 3.14159, 42, "x"), "3.14|42|x");
    EXPECT_TRUE(vorn::Format("%s", "").empty());

    std::string big(10000, 'a');
    string formatted = vorn::Format("<%s>", big.c_str());
    // The 10000 letters plus the two angle brackets.
    EXPECT_EQ(formatted.size(), 10002u);
    EXPECT_EQ(formatted[0], '<');
    EXPECT_EQ(formatted[10001], '>');

    // Several arguments after the long one must survive the retries.
    string several = vorn::Format("%s|%d|%s", big.c_str(), 77, "end");
    EXPECT_EQ(several.substr(10000), "|77|end");

    // This is the longest output that still comes back whole. One character more gives an empty
    // string, not a shortened one.
    std::string atLimit(2096896, 'b');
    EXPECT_EQ(vorn::Format("%s", atLimit.c_str()).size(), atLimit.size());
    std::string overLimit(2096897, 'c');
    EXPECT_TRUE(vorn::Format("%s", overLimit.c_str()).empty());
}

TEST(StringOps, CaseTrimAndCuts)
{
    // The last two bytes are a non-ASCII letter in UTF-8, and case conversion must pass them
    // through unchanged. Changing the copy must also leave the source alone, even if the two share
    // storage.
    string original("MiXeD \xc3\x84");
    string shared = original;
    vorn::ToUpperInPlace(shared);
    EXPECT_EQ(shared, "MIXED \xc3\x84");
    EXPECT_EQ(original, "MiXeD \xc3\x84");
    EXPECT_EQ(vorn::ToLower(original), "mixed \xc3\x84");
    string empty;
    vorn::ToLowerInPlace(empty);
    EXPECT_TRUE(empty.empty());

    struct TrimCase {
        const char* text;
        const char* expected;
    };
    const TrimCase trims[] = {
        { "   ", "" },
        { "", "" },
        { " \t a b \r\n", "a b" },
        { "x", "x" },
        { "x  ", "x" },
    };
    for (const TrimCase& c : trims)
        EXPECT_EQ(vorn::Trim(c.text), c.expected) << '"' << c.text << '"';

    // Both cuts use the first separator, so the second "=" stays in the value. When there is no
    // separator, both return the whole text.
    EXPECT_EQ(vorn::BeforeChar("key=value=x", '='), "key");
    EXPECT_EQ(vorn::AfterChar("key=value=x", '='), "value=x");
    EXPECT_EQ(vorn::BeforeChar("plain", '='), "plain");
    EXPECT_EQ(vorn::AfterChar("plain", '='), "plain");
    EXPECT_EQ(vorn::AfterChar("end=", '='), "");

    EXPECT_EQ(vorn::UnescapeNewlines("a\\nb"), "a\nb");
    // Only a backslash followed by n is replaced; an unknown escape and a lone backslash at the
    // end stay as they are.
    EXPECT_EQ(vorn::UnescapeNewlines("\\n\\x\\"), "\n\\x\\");
}

TEST(Utf8, DecodeOneReportsWhatItConsumed)
{
    struct Case {
        std::string bytes;
        std::uint32_t value;
        std::size_t consumed;
    };
    // A bad lead byte uses up one byte. A sequence cut off by the end of the input also uses one,
    // while one broken by a following "A" uses the bytes before it, so that the "A" is decoded
    // next.
    const Case cases[] = {
        { "A", 'A', 1 },
        { "\xc3\xa9", 0xE9, 2 },
        { "\xe2\x82\xac", 0x20AC, 3 },
        { "\xf0\x9f\x98\x80", 0x1F600, 4 },
        { "\x80", '?', 1 },
        { "\xf8\x80", '?', 1 },
        { "\xe2\x82", '?', 1 },
        { "\xc3"
          "A",
            '?', 1 },
        { "\xe2\x82"
          "A",
            '?', 2 },
        { "\xc0\x80", 0, 2 },
    };
    for (const Case& c : cases) {
        // The count goes in as the number of bytes available and comes out as the number used.
        std::size_t count = c.bytes.size();
        EXPECT_EQ(vorn::Utf8DecodeOne(c.bytes.data(), count, '?'), c.value);
        EXPECT_EQ(count, c.consumed);
    }
}

TEST(Utf8, ToWide)
{
    char16_t out[16];
    // U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper bits give 0xD83D and
    // lower ten bits 0xDE00. The result counts the two units but not the terminator, and a length
    // of -1 reads up to the terminating zero.
    EXPECT_EQ(vorn::Utf8ToWideZ("\xf0\x9f\x98\x80", -1, out, 16), 2);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);
    EXPECT_EQ(out[2], 0);

    EXPECT_EQ(vorn::Utf8ToWideZ("\x80x", -1, out, 16), 2);
    EXPECT_EQ(std::u16string(out), u"?x");
    // The literal is split because "A" is a hex digit and would otherwise be taken into the escape
    // before it.
    EXPECT_EQ(vorn::Utf8ToWideZ("\xc3"
                                "A",
                  -1, out, 16),
        2);
    EXPECT_EQ(std::u16string(out), u"?A");
    EXPECT_EQ(vorn::Utf8ToWideZ("abc", 2, out, 16), 2);
    EXPECT_EQ(std::u16string(out), u"ab");

    // With room for the terminator alone nothing is written, so the marker survives.
    out[0] = u'z';
    EXPECT_EQ(vorn::Utf8ToWideZ("abc", -1, out, 1), 0);
    EXPECT_EQ(out[0], u'z');
}

TEST(Utf8, ToWideIntoAShortBufferAssertsAndStaysInside)
{
    testing_support::MessageBoxRecorder recorder;
    // The call is told of three units only; the fourth is a guard that shows any write past the
    // end.
    char16_t out[4] = { 1, 1, 1, 1 };
    EXPECT_EQ(vorn::Utf8ToWideZ("abcdef", -1, out, 3), 2);
    EXPECT_EQ(std::u16string(out), u"ab");
    EXPECT_EQ(out[3], 1);
    ASSERT_FALSE(recorder.boxes().empty());
    EXPECT_NE(recorder.boxes()[0].text.find("theWCsLen<0 || theWCsLen>=theLength+1"), std::string::npos);

    // A pair that does not fit whole is left out rather than cut in half.
    EXPECT_EQ(vorn::Utf8ToWideZ("a\xf0\x9f\x98\x80", -1, out, 3), 1);
    EXPECT_EQ(std::u16string(out), u"a");
}

TEST(Utf8, FromWide)
{
    struct Case {
        std::u16string wide;
        std::string expected;
    };
    // A lone surrogate becomes "?", but a high one at the very end is dropped. After two high
    // surrogates, the first is replaced and the second still pairs with the low one. 0xE000 lies
    // just past the low surrogates, so it cannot complete a pair.
    const Case cases[] = {
        { u"A\u00e9\u20ac", "A\xc3\xa9\xe2\x82\xac" },
        { u"\U0001F600", "\xf0\x9f\x98\x80" },
        { std::u16string(1, char16_t(0xDC00)), "?" },
        { std::u16string { u'a', char16_t(0xD83D) }, "a" },
        { std::u16string { char16_t(0xD83D), u'b' }, "?b" },
        { std::u16string { char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00) }, "?\xf0\x9f\x98\x80" },
        { std::u16string { char16_t(0xD83D), char16_t(0xE000) }, "?\xee\x80\x80" },
    };
    for (const Case& c : cases) {
        char out[32];
        int written = vorn::WideToUtf8(c.wide.c_str(), -1, out, sizeof(out));
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(written)), c.expected);
        EXPECT_EQ(out[written], '\0');
    }
}

TEST(Utf8, FromWideIntoAShortBufferDropsWholeSequences)
{
    testing_support::MessageBoxRecorder recorder;
    char out[5] = { 1, 1, 1, 1, 1 };
    // The euro sign takes three bytes, so with "a" and the terminator five would be needed and
    // only four are offered. The assertion asks for the worst case, 2 * 4 + 1 = 9 bytes.
    EXPECT_EQ(vorn::WideToUtf8(u"a\u20ac", -1, out, 4), 1);
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(out[4], 1);
    ASSERT_FALSE(recorder.boxes().empty());
    EXPECT_NE(recorder.boxes()[0].text.find("theLength>=theWCsLen*4+1"), std::string::npos);
    // A length of 0 leaves no room even for a terminator, so the "a" from the call before must
    // still be there.
    EXPECT_EQ(vorn::WideToUtf8(u"a", -1, out, 0), 0);
    EXPECT_EQ(out[0], 'a');
}

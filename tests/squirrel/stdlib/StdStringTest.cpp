/*
 * Checks the string library from two sides: scripts that print the results of format, strip, split
 * and regexp, and direct calls of the sqstd_rex functions in C++. The script rows share one
 * fixture and one comparison, and a row that expects a failure names the whole message after
 * "ERROR: ", so a changed wording breaks it. The direct calls cover what the script rows leave
 * out: ownership of the compiled expression, reading a group by its number, and the limit on
 * nesting.
 */
#include "StdLibScript.h"

#include "squirrel/include/sqstdstring.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds no state; the suites below share it and are told apart by their prefixes, which must
// differ for the same fixture.
class StdString : public testing::TestWithParam<ScriptCase> { };

TEST_P(StdString, PrintsExpected)
{
    EXPECT_EQ(runWithStdLibs(GetParam().script), GetParam().expected);
}

// Numbers are converted between the two kinds, so 3.9 under %d gives 3 and 2 under %f gives
// 2.000000, but a string is not turned into a number, nor a number into a string for %s. A width
// or precision of 100 is refused with its own message. A format that ends before its conversion
// letter, as "%5" does, is invalid, just like an unknown letter.
INSTANTIATE_TEST_SUITE_P(Format, StdString,
    testing::Values(ScriptCase { R"~(print(format("%d|%5d|%-5d|%05d|%+d", 42, 42, 42, 42, 42)))~",
                        "42|   42|42   |00042|+42" },
        ScriptCase { R"~(print(format("%x %X %o %c %u", 255, 255, 8, 65, 7)))~", "ff FF 10 A 7" },
        ScriptCase { R"~(print(format("%.2f|%8.3f|%e|%g", 3.14159, 2.5, 1000.0, 0.0001)))~",
            "3.14|   2.500|1.000000e+03|0.0001" },
        ScriptCase { R"~(print(format("%s and %5s and %-4s| %.2s", "a", "b", "c", "xyz")))~",
            "a and     b and c   | xy" },
        ScriptCase { R"~(print(format("100%% %d", 3.9)))~", "100% 3" },
        ScriptCase { R"~(print(format("%f", 2)))~", "2.000000" },
        ScriptCase { R"~(print(format("no args")))~", "no args" },
        ScriptCase {
            R"~(print(format("%d %d", 1)))~", "ERROR: not enough paramters for the given format string" },
        ScriptCase { R"~(print(format("%d", "x")))~", "ERROR: integer expected for the format" },
        ScriptCase { R"~(print(format("%f", "x")))~", "ERROR: float expected for the format" },
        ScriptCase { R"~(print(format("%s", 1)))~", "ERROR: string expected for the format" },
        ScriptCase { R"~(print(format("%q", 1)))~", "ERROR: invalid format" },
        ScriptCase { R"~(print(format("%100d", 1)))~", "ERROR: width format too long" },
        ScriptCase { R"~(print(format("%.100f", 1)))~", "ERROR: precision format too long" },
        ScriptCase { R"~(print(format("%5")))~", "ERROR: invalid format" }));

// The second argument of split is a set of separator characters, not one separator string, and
// empty pieces are dropped: "a,b;;c," gives 3 pieces, not 5, and ",,," gives none. With no
// separators the whole text is one piece. strip leaves the spaces between words alone, and a text
// of nothing but spaces becomes empty.
INSTANTIATE_TEST_SUITE_P(StripAndSplit, StdString,
    testing::Values(ScriptCase { R"~(print("[" + strip(" \t a b \n") + "]"))~", "[a b]" },
        ScriptCase { R"~(print("[" + lstrip("  a  ") + "][" + rstrip("  a  ") + "]"))~", "[a  ][  a]" },
        ScriptCase { R"~(print("[" + strip("   ") + "][" + strip("") + "]"))~", "[][]" },
        ScriptCase {
            R"~(local a = split("a,b;;c,", ",;"); print(a.len() + ":" + a[0] + a[1] + a[2]))~", "3:abc" },
        ScriptCase {
            R"~(print(split("", ",").len() + " " + split(",,,", ",").len() + " " + split("abc", "").len()))~",
            "0 0 1" },
        ScriptCase { R"~(print(split("one two", " ")[1]))~", "two" }));

// Each case prints match(), then search() as begin-end, then capture() as begin-end pairs.
INSTANTIATE_TEST_SUITE_P(Regexp, StdString,
    testing::Values(
        ScriptCase {
            R"~(local r = regexp("a+b"); print(r.match("aaab") + " " + r.match("aaabc")))~", "true false" },
        ScriptCase {
            R"~(local m = regexp("[0-9]+").search("ab123cd45"); print(m.begin + "-" + m.end))~", "2-5" },
        ScriptCase {
            R"~(local m = regexp("[0-9]+").search("ab123cd45", 5); print(m.begin + "-" + m.end))~", "7-9" },
        ScriptCase { R"~(print(regexp("x").search("abc") == null))~", "true" },
        ScriptCase { R"~(local c = regexp("(\\w+)@(\\w+)\\.com").capture("mail: joe@site.com!");
            foreach (m in c) print(m.begin + "-" + m.end + " "))~",
            "6-18 6-9 10-14 " },
        ScriptCase { R"~(print(regexp("(a)(b)?").subexpcount()))~", "3" },
        ScriptCase {
            R"~(local c = regexp("(a)|(b)").capture("b"); print(c[1].begin + " " + c[2].begin))~", "-1 0" },
        ScriptCase { R"~(print(regexp("^ab$").match("ab") + " " + (regexp("^b").search("ab") == null)))~",
            "true true" },
        ScriptCase { R"~(print(regexp("a{2,3}").match("aa") + " " + regexp("a{2,3}").match("aaaa") + " "
            + regexp("a{2}").match("aa") + " " + regexp("a{2,}").match("aaaaa")))~",
            "true false true true" },
        ScriptCase { R"~(print(regexp("colou?r").match("color") + " " + regexp("(ab)*c").match("ababc")))~",
            "true true" },
        ScriptCase { R"~(print(regexp("[^a-c]+").match("xyz") + " " + regexp("[^a-c]+").match("xbz")))~",
            "true false" },
        ScriptCase {
            R"~(print(regexp("\\d\\s\\D\\S").match("1 a!") + " " + regexp("[\\d_]+").match("1_2")))~",
            "true true" },
        ScriptCase { R"~(local m = regexp("\\bcat\\b").search("concat cat"); print(m.begin))~", "7" },
        ScriptCase {
            R"~(print(regexp("a.c").match("a\nc") + " " + regexp("a\\.c").match("abc")))~", "true false" },
        ScriptCase { R"~(print(regexp("(?:ab)+").capture("abab").len()))~", "1" },
        ScriptCase {
            R"~(print(regexp("cat|dog|bird").match("dog") + " " + regexp("x(a|b)*y").match("xababy")))~",
            "true true" },
        ScriptCase {
            R"~(local m = regexp("(a*)*b").search("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac"); print(m))~",
            "null" },
        ScriptCase { R"~(print(regexp("(").match("a")))~", "ERROR: expected ')'" },
        ScriptCase { R"~(print(regexp("*a")))~", "ERROR: nothing to repeat" },
        ScriptCase { R"~(print(regexp("[a-")))~", "ERROR: expected ']'" },
        ScriptCase { R"~(print(regexp("a").search("a", 5)))~", "ERROR: invalid starting position" },
        ScriptCase { R"~(local t = ""; for (local i = 0; i < 3000; ++i) t += "ab" + (i % 10) + " ";
            local r = regexp("b([0-9])"), n = 0, sum = 0, at = 0, m;
            while ((m = r.capture(t, at)) != null) { ++n; sum += t[m[1].begin] - '0'; at = m[0].end; }
            print(n + " " + sum))~",
            "3000 13500" },
        ScriptCase { R"~(print(typeof regexp("a")))~", "regexp" }));

TEST(StdRex, CApiSearchesAndRefusesBadPatterns)
{
    const SQChar* error = nullptr;
    // The caller owns the compiled expression and must hand it back to sqstd_rex_free; as the
    // deleter, it also runs when a failed ASSERT leaves the test early.
    std::unique_ptr<SQRex, decltype(&sqstd_rex_free)> rex(
        sqstd_rex_compile("(\\d+)-(\\d+)", &error), sqstd_rex_free);
    ASSERT_TRUE(rex);
    const char* text = "from 10-200 on";
    const SQChar *b, *e;
    // b and e have no value until a search succeeds, so a failure has to end the test here, before
    // they are read.
    ASSERT_TRUE(sqstd_rex_search(rex.get(), text, &b, &e));
    EXPECT_EQ(std::string(b, e), "10-200");
    SQRexMatch m;
    // Groups are read from the last search, so it must come first. Number 0 is the whole match,
    // which makes 2 the second pair of parentheses, "200".
    ASSERT_TRUE(sqstd_rex_getsubexp(rex.get(), 2, &m));
    EXPECT_EQ(std::string(m.begin, size_t(m.len)), "200");
    // Two groups and the whole match use the numbers 0 to 2, so 3 is the first one refused.
    EXPECT_FALSE(sqstd_rex_getsubexp(rex.get(), 3, &m));
    // The least count, 3, is above the greatest, 1. A refused pattern gives null and sets the
    // message, so there is nothing to free.
    EXPECT_EQ(sqstd_rex_compile("a{3,1}", &error), nullptr);
    EXPECT_STREQ(error, "invalid repetition range");
    // A pattern of 100,000 nested groups must come back as an error and not bring the process
    // down.
    std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
    EXPECT_EQ(sqstd_rex_compile(deep.c_str(), &error), nullptr);
    EXPECT_STREQ(error, "expression nested too deeply");
    // The counterpart to the refusal above: 150 levels must still compile and match, so a lower
    // limit on nesting would fail here.
    std::string nested = std::string(150, '(') + "a" + std::string(150, ')');
    std::unique_ptr<SQRex, decltype(&sqstd_rex_free)> ok(
        sqstd_rex_compile(nested.c_str(), &error), sqstd_rex_free);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(sqstd_rex_match(ok.get(), "a"));
}

} // namespace

/*
 * Splits command lines into words and compares them with the expected lists. Blanks separate words
 * except inside quotes, the quotes are dropped, and both the number of words and their total
 * length are limited.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& line)
{
    CommandLine split(line.c_str());
    std::vector<std::string> words(split.words, split.words + split.count);
    // The word list ends in a null, as an argument vector does.
    EXPECT_EQ(split.words[split.count], nullptr);
    return words;
}

using Words = std::vector<std::string>;

} // namespace

TEST(CommandLineTest, SplitsAtBlanksOutsideQuotes)
{
    // Empty quotes give no word, and an unclosed quote runs to the end of the line.
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        { "game.exe \"a b\" c", { "game.exe", "a b", "c" } },
        { "game \"\" x", { "game", "x" } },
        { "game ab\"cd ef\"gh", { "game", "abcd ef", "gh" } },
        { "  game\t-nosound \r\n", { "game", "-nosound" } },
        { "game \"-ard=/a b", { "game", "-ard=/a b" } },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.line), c.words) << c.line;
}

TEST(CommandLineTest, KeepsFifteenWordsAndWhatFitsTheBuffer)
{
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "w" + std::to_string(i) + " ";
    Words words = Split(twenty);
    ASSERT_EQ(words.size(), 15u);
    EXPECT_EQ(words.back(), "w14");

    // 300 + 1 bytes fit; the second word would need 300 more of the 211 left and is dropped
    // rather than cut.
    const std::string longWord(300, 'x');
    words = Split(longWord + " " + longWord + " tail");
    // "tail" would still fit, but splitting stops at the first word that does not.
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], longWord);

    // A word that ends exactly at the last byte is whole.
    const std::string fits(511, 'y');
    EXPECT_EQ(Split(fits + " z"), Words { fits });
}

TEST(CommandLineTest, ArgumentVectorsSurviveTheLine)
{
    const char* argv[] = { "/opt/korvane", "-ard=/data/my game", "", "say \"hi\"" };
    // Blanks within an argument survive joining and splitting; empty arguments and inner quotes do
    // not.
    EXPECT_EQ(Split(JoinArguments(4, argv)), (Words { "/opt/korvane", "-ard=/data/my game", "say hi" }));
}

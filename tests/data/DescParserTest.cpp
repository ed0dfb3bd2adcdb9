/*
 * Feeds descriptor texts to a DescParser subclass that records the commands it is handed, then
 * compares the record, the load result and the error text with what is expected. Text enters from
 * memory through LoadText or from a file through LoadDescriptor, and both paths end in
 * HandleCommand, whose status decides whether parsing goes on. Tests that read files create the
 * mount table and mount a temporary folder first, and destroy the table last, since free functions
 * share it.
 */
#include "support/AskedLoadStop.h"
#include "support/TempDir.h"

#include "vorn/_quodle/res/DescParser.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Quodle::DataElement;
using Quodle::DescParser;
using Quodle::ListDataElement;
using Quodle::SingleDataElement;

namespace {

// Writes each command back as text: words as they arrive, lists in parentheses. "Fail" answers
// the status given as its argument.
class EchoParser : public DescParser {
public:
    std::vector<std::string> mCommands;

    // mIsList decides which cast is valid, so it is tested before either. Words come out as
    // stored, with no lookup of defines; lists recurse and keep their nesting.
    static std::string Show(const DataElement& element)
    {
        if (!element.mIsList)
            return static_cast<const SingleDataElement&>(element).mString.c_str();
        const auto& list = static_cast<const ListDataElement&>(element);
        std::string out = "(";
        for (std::size_t i = 0; i < list.size(); ++i)
            out += (i ? " " : "") + Show(list[i]);
        return out + ")";
    }

    bool Load(const std::string& text) { return LoadText(text.data(), text.size()); }
    // Where Show gives the stored word, this asks DataToString for its value: Wide gives 12, and
    // 'it''s' gives it's. A false return becomes the list marker.
    std::string String(const DataElement& element)
    {
        nstd::string out;
        return DataToString(element, out) ? out.c_str() : "<list>";
    }

protected:
    // The command is recorded before its status is worked out, so a failing one still shows in
    // mCommands. Status 0 lets parsing go on; for Fail 8, ParseInt writes 8 into status, which the
    // base class turns into its message.
    int HandleCommand(ListDataElement& command) override
    {
        std::string text;
        for (std::size_t i = 0; i < command.size(); ++i)
            text += (i ? " " : "") + Show(command[i]);
        mCommands.push_back(text);
        int status = 0;
        if (Show(command[0]) == "Fail" && command.size() > 1)
            ParseInt(static_cast<const SingleDataElement&>(command[1]).mString, status);
        if (Show(command[0]) == "Str" && command.size() > 1)
            mCommands.push_back(String(command[1]));
        return status;
    }
};

} // namespace

TEST(DescParser, CommandsListsDefinesAndQuotedCharacters)
{
    EchoParser parser;
    // Defines never reach HandleCommand, nor do the empty commands of ;; here. Commas part
    // elements as spaces do, # stays part of the word x#y, and Last is accepted without a
    // semicolon.
    ASSERT_TRUE(parser.Load("# a comment line\n"
                            "Define Wide 12;\n"
                            "Define Chars ('a' \"b\" 'c''d');\n"
                            "Widths Main (1, 2 3) (1 (2 3)) (Wide) Chars;\n"
                            "  Spread\n  over lines  x#y;\n"
                            "Escaped ('\\'' \"(;)\");\n"
                            "Str 'it''s';\n"
                            "Str Wide;\n"
                            ";;\n"
                            "Last"));
    // Wide inside a list arrives as 12, but Chars as a direct argument arrives by name. Quotes
    // follow the same split: gone within the list of Escaped, kept on the argument of Str.
    const std::vector<std::string> expected {
        "Widths Main (1 2 3) (1 (2 3)) (12) Chars",
        "Spread over lines x#y",
        "Escaped (' (;))",
        "Str 'it''s'",
        "it's",
        "Str Wide",
        "12",
        "Last",
    };
    EXPECT_EQ(parser.mCommands, expected);
}

TEST(DescParser, DefinesInsideListsAreResolvedAndRedefinitionReplaces)
{
    EchoParser parser;
    // Define names match in any case, so chars replaces Chars and CHARS finds ('z'). The value
    // goes in as a nested list, giving ((z) q) and not (z q).
    ASSERT_TRUE(parser.Load("Define Chars ('a' 'b'); Define chars ('z'); Use (CHARS 'q');"));
    EXPECT_EQ(parser.mCommands, std::vector<std::string> { "Use ((z) q)" });
}

TEST(DescParser, ColumnZeroStartsACommandWhenAsked)
{
    EchoParser parser;
    // With this flag alone, the indented b continues First, while Second at column zero begins a
    // new command without any semicolon.
    parser.mFlags = DescParser::kColumnZeroStarts;
    ASSERT_TRUE(parser.Load("First a\n  b\nSecond c\n"));
    EXPECT_EQ(parser.mCommands, (std::vector<std::string> { "First a b", "Second c" }));
}

TEST(DescParser, FailuresReportTheirMessageAndLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "A;\nDefine X 1 2;", "Invalid Number of Parameters on Line 2" },
        { "Define 5 x;", "Invalid Parameters Format on Line 1" },
        { "Define (1) 1;", "Invalid Parameters Format on Line 1" },
        { "A;\n\nB 'open\n", "Unterminated Single Quotes on Line 3" },
        { "B \"open;\nmore\n", "Unterminated Double Quotes on Line 1" },
        { "B (1 (2);", "Unterminated List on Line 1" },
        { "B 1);", "Unexpected List End on Line 1" },
        { "B word(1);", "Unexpected List Start on Line 1" },
        { "B (Nothing);", "Unable to Dereference \"Nothing\" on Line 1" },
        { "(1) B;", "Missing Command on Line 1" },
        { "Fail 8;", "Unlnown Command on Line 1" },
        { "Fail 5;", "Size Mismatch on Line 1" },
    };
    for (const Case& c : cases) {
        EchoParser parser;
        EXPECT_FALSE(parser.Load(c.text)) << c.text;
        EXPECT_EQ(std::string(parser.GetErrorText().c_str()), c.error) << c.text;
    }
}

TEST(DescParser, AbsurdlyDeepListsAreRefused)
{
    EchoParser parser;
    EXPECT_TRUE(parser.Load("A " + std::string(200, '(') + std::string(200, ')') + ";"));
    EXPECT_FALSE(parser.Load("A " + std::string(100000, '(') + std::string(100000, ')') + ";"));
    EXPECT_EQ(std::string(parser.GetErrorText().c_str()), "Parsing Error on Line 1");

    // Growing a define by one level per command reaches the same limit.
    std::string growing = "Define D (1);";
    // D inside its new value is replaced by the old one: (1), then ((1)), then (((1))). The last
    // round would nest 301 deep, though each command is written with one level.
    for (int i = 0; i < 300; ++i)
        growing += "Define D (D);";
    EchoParser again;
    EXPECT_FALSE(again.Load(growing));
}

TEST(DescParser, LoadingStopsAtTheFirstFailingCommand)
{
    EchoParser parser;
    EXPECT_FALSE(parser.Load("A; Fail 1; B;"));
    EXPECT_EQ(parser.mCommands, (std::vector<std::string> { "A", "Fail 1" }));
    // A command that reports its own failure leaves no further message.
    EXPECT_TRUE(parser.GetErrorText().empty());
}

TEST(DescParser, FilesComeThroughTheMountTable)
{
    testing_support::TempDir dir;
    dir.write("fonts/empty.txt", "");
    dir.write("fonts/one.txt", "One 1;");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    EchoParser parser;
    // An empty file loads with success, unlike a missing one. mCommands gathers over all three
    // loads, so its single entry shows the others added nothing.
    EXPECT_TRUE(parser.LoadDescriptor("fonts\\empty.txt"));
    EXPECT_TRUE(parser.LoadDescriptor("fonts\\one.txt"));
    EXPECT_FALSE(parser.LoadDescriptor("fonts\\missing.txt"));
    vorn::vfs::DestroyMountTable();
    EXPECT_EQ(parser.mCommands, std::vector<std::string> { "One 1" });
}

// A file is read a piece at a time: commands, quotes, escapes and lines that straddle the pieces
// read as the same text whole.
TEST(DescParser, AFileReadInPiecesReadsAsItsTextWhole)
{
    std::string text;
    // The run of 0 to 6 letters b varies the length of the rounds, so quotes and escapes fall at
    // shifting offsets. The comment in every third round holds a semicolon and an open quote,
    // which must not count.
    for (int i = 0; text.size() < 3 * 4096; ++i) {
        text += "Str 'a\\'" + std::string(static_cast<std::size_t>(i % 7), 'b') + "\\\\';";
        text += i % 3 == 0 ? "\r\n  # note; 'x\n" : " ";
        text += "Cmd" + std::to_string(i) + "\n (1, 2\n 3);\n";
    }
    testing_support::TempDir dir;
    dir.write("fonts/long.txt", text);
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    for (int flags :
        { int { DescParser::kSemicolonEnds }, DescParser::kSemicolonEnds | DescParser::kColumnZeroStarts }) {
        SCOPED_TRACE(flags);
        EchoParser whole;
        whole.mFlags = flags;
        EchoParser pieces;
        pieces.mFlags = flags;
        EXPECT_EQ(whole.Load(text), pieces.LoadDescriptor("fonts\\long.txt"));
        // Two empty records would also compare equal, so this makes sure that the text was really
        // parsed.
        EXPECT_GT(whole.mCommands.size(), 300u);
        EXPECT_EQ(pieces.mCommands, whole.mCommands);
        EXPECT_EQ(pieces.GetErrorText(), whole.GetErrorText());
    }
    vorn::vfs::DestroyMountTable();
}

// A command longer than its bound, or more elements than theirs (its own, copies of defines and
// the defines' values together), is refused with the line it starts on, as soon as it passes it.
TEST(DescParser, CommandsPastTheirBoundsAreRefused)
{
    const auto words = [](std::size_t count) {
        std::string list = "(";
        for (std::size_t i = 0; i < count; ++i)
            list += "1 ";
        return list + ")";
    };
    // Held by the define, with a copy of itself it passes the bound.
    const std::string big = "Define D " + words(DescParser::kMaxElements / 2 + 10) + ";\n";
    // The first text has kMaxCommandLength characters before its semicolon: A, a space, two quotes
    // and the bound less 4 letters. D holds half the element bound plus 10, so one copy passes the
    // bound; once D is 1, half a bound of new elements fits.
    const struct {
        const char* name;
        std::string text;
        const char* error; // empty when the text loads
    } cases[] = {
        { "command at its length", "A '" + std::string(DescParser::kMaxCommandLength - 4, 'x') + "';", "" },
        { "command past its length", "A;\nA '" + std::string(DescParser::kMaxCommandLength, 'x') + "';",
            "Command Too Long on Line 2" },
        { "list past the element bound", "A " + words(DescParser::kMaxElements) + ";",
            "Too Many Elements on Line 1" },
        { "a define's copy past the bound", big + "A (D);", "Too Many Elements on Line 2" },
        { "a define replaced holds no more",
            big + "Define D 1;\nA " + words(DescParser::kMaxElements / 2) + ";", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EchoParser parser;
        EXPECT_EQ(parser.Load(c.text), c.error[0] == '\0');
        EXPECT_EQ(parser.GetErrorText(), c.error);
    }
}

// A quit asked stops the reading of a file: it fails, and says nothing.
TEST(DescParser, AQuitAskedStopsTheReading)
{
    testing_support::TempDir dir;
    dir.write("fonts/one.txt", "One 1;");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    EchoParser parser;
    {
        // The stop holds while this object lives. The same parser loads the file afterwards, so a
        // stopped load must leave it usable.
        testing_support::AskedLoadStop stop;
        EXPECT_FALSE(parser.LoadDescriptor("fonts\\one.txt"));
    }
    EXPECT_TRUE(parser.mCommands.empty());
    EXPECT_TRUE(parser.GetErrorText().empty());
    EXPECT_TRUE(parser.LoadDescriptor("fonts\\one.txt"));
    vorn::vfs::DestroyMountTable();
}

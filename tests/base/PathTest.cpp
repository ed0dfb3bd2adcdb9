/*
 * Checks path handling, mostly through tables of text and expected result. A Path value holds
 * normalised text next to its flags and a count of leading parent steps, and joining two paths
 * spends those steps on the left side. The free functions work on plain text instead, and
 * CombinePath can leave parent steps in its result. Comparison and hashing have to fold names in
 * the same way, since a hashed lookup fails if equal names hash differently.
 */
#include "vorn/core/Path.h"
#include "vorn/core/PathText.h"

#include <gtest/gtest.h>

#include <string>

using vorn::Path;

namespace {

// Copies by size rather than up to a terminator, so a stray zero byte inside the text would show
// up as a difference.
std::string S(const nstd::string& text)
{
    return std::string(text.data(), text.size());
}

// Reduces a comparison result to -1, 0 or 1, because the tests rely on its sign and not on its
// size.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

TEST(PathCompare, FoldsCaseSeparatorsAndCyrillicPairs)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // In the fourth case 0xdc is the backslash 0x5c with the top bit set. It must also sort as
    // 220; as a signed char it would be -36 and come first.
    const Case cases[] = {
        { "Data/File.PNG", "data\\file.png", 0 },
        { "\x83", "\x81", 0 },
        { "\xa2\xb3\xb4\xbe", "\xa1\xb2\xa5\xbd", 0 },
        { "a\xdc", "a\\", 1 }, // a byte above 127 is never a separator
        { "abc", "abd", -1 },
        { "ab", "abc", -1 },
        { "", "", 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(vorn::PathCompare(c.a, c.b)), c.sign) << c.a << " / " << c.b;
        // Swapping the operands must flip the sign, which a sort needs for a consistent order.
        EXPECT_EQ(Sign(vorn::PathCompare(c.b, c.a)), -c.sign) << c.a << " / " << c.b;
    }
    // Three characters end before X and Y; the fourth decides in the next check. A zero or
    // negative count compares nothing and gives 0.
    EXPECT_EQ(vorn::PathCompareN("abcX", "ABCY", 3), 0);
    EXPECT_LT(vorn::PathCompareN("abcX", "ABCY", 4), 0);
    EXPECT_EQ(vorn::PathCompareN("a", "b", 0), 0);
    EXPECT_EQ(vorn::PathCompareN("a", "b", -5), 0);
    EXPECT_EQ(vorn::PathCompareN("ab", "AB", 10), 0); // stops at the end of both texts
}

TEST(PathHash, NamesThatCompareEqualHashEqual)
{
    // Starts at a wrong value so that the write of 0 for an empty text can be seen.
    std::size_t length = 99;
    EXPECT_EQ(vorn::PathHash("", length), 0u);
    EXPECT_EQ(length, 0u);
    // The literal pins the hash function itself; comparing two calls alone would miss a change
    // that affects both.
    EXPECT_EQ(vorn::PathHash("abc", length), 0xf80u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(vorn::PathHash("ABC", length), 0xf80u);
    std::size_t other = 0;
    EXPECT_EQ(vorn::PathHash("Dir/\x83.png", length), vorn::PathHash("dir\\\x81.PNG", other));
    EXPECT_NE(vorn::PathHash("abc", length), vorn::PathHash("abd", length));
}

TEST(PathFindFirstSlash, IndexOrLength)
{
    // Without a slash the result is the length of the text, so in either case it is the length of
    // the first component.
    EXPECT_EQ(vorn::FindFirstSlash("ab/c\\d"), 2u);
    EXPECT_EQ(vorn::FindFirstSlash("ab\\c"), 2u);
    EXPECT_EQ(vorn::FindFirstSlash("abc"), 3u);
    EXPECT_EQ(vorn::FindFirstSlash(""), 0u);
}

TEST(PathValue, NormalisesText)
{
    struct Case {
        const char* text;
        const char* expected;
        unsigned flags;
        unsigned up;
    };
    // Leading parent steps leave the text and are counted: ".\..\../x" becomes "x" with a count of
    // 2. A trailing separator goes and a leading one stays. Dots that end a longer name, as in
    // "a..", are no parent step.
    const Case cases[] = {
        { "a/b\\c/", "a\\b\\c", 0, 0 },
        { "./a/b", "a\\b", Path::kDotStart, 0 },
        { ".\\..\\../x", "x", Path::kDotStart, 2 },
        { "../", "", 0, 1 },
        { "", "", 0, 0 },
        { "/root/x", "\\root\\x", 0, 0 },
        { "a..\\b", "a..\\b", 0, 0 },
    };
    for (const Case& c : cases) {
        Path path(c.text);
        EXPECT_EQ(S(path.Text()), c.expected) << c.text;
        EXPECT_EQ(path.Flags(), c.flags) << c.text;
        EXPECT_EQ(path.UpCount(), c.up) << c.text;
    }
    EXPECT_TRUE(Path(nstd::string("x"), true).IsDisk());

    Path reused = Path("..\\a", true);
    // Normalise must replace the whole state: the disk flag and the parent count of 1 from the old
    // value are both gone afterwards.
    reused.Normalise(nstd::string("./b/"));
    EXPECT_EQ(S(reused.Text()), "b");
    EXPECT_EQ(reused.Flags(), Path::kDotStart);
    EXPECT_EQ(reused.UpCount(), 0u);
}

TEST(PathValue, CombinesLeftToRight)
{
    EXPECT_EQ(S((Path("a\\b") / "..\\c").Text()), "a\\c");
    EXPECT_EQ(S((Path("a\\b\\c") / "../../d/").Text()), "a\\d");
    // A leading slash on the right operand does not restart the path at the root.
    EXPECT_EQ(S((Path("a") / "/b" / nstd::string("c")).Text()), "a\\b\\c");
    // Plus glues the text on without a separator, unlike the slash operator.
    EXPECT_EQ(S((Path("a\\b") + ".txt").Text()), "a\\b.txt");
    EXPECT_EQ(S((Path("a") / "").Text()), "a");

    Path up = Path() / "..\\x";
    EXPECT_EQ(S(up.Text()), "x");
    EXPECT_EQ(up.UpCount(), 1u);
    // The first of the three steps removes "a", and the two that find nothing to remove stay in
    // the count.
    Path deeper = Path("a") / "..\\..\\..\\y";
    EXPECT_EQ(S(deeper.Text()), "y");
    EXPECT_EQ(deeper.UpCount(), 2u);
    // A path operand's own parent steps apply too.
    EXPECT_EQ(S((Path("a\\b") / Path("..\\c")).Text()), "a\\c");
}

TEST(PathValue, DiskFlagComesFromTheFirstPathThatGivesText)
{
    EXPECT_TRUE((Path("a", true) / "b").IsDisk());
    EXPECT_TRUE((Path("a", true) / Path("b")).IsDisk());
    // The empty left side gives no text, so the right side decides; in the next line "a" has
    // already decided.
    EXPECT_TRUE((Path() / Path("b", true)).IsDisk());
    EXPECT_FALSE((Path("a") / Path("b", true)).IsDisk());
    // The dot flag, by contrast, is taken over from the right operand even though the left one has
    // text.
    EXPECT_TRUE((Path("a") / "./b").StartsWithDot());
}

TEST(PathValue, Parent)
{
    Path path = Path("./a\\b\\c", true);
    Path parent = path.Parent();
    EXPECT_EQ(S(parent.Text()), "a\\b");
    // The disk flag passes to the parent, but the dot flag does not.
    EXPECT_EQ(parent.Flags(), Path::kDisk);
    EXPECT_EQ(S(parent.Parent().Text()), "a");
    // A path with one component is its own parent, and its count of parent steps stays as it was.
    Path top = Path("..\\a").Parent();
    EXPECT_EQ(S(top.Text()), "a");
    EXPECT_EQ(top.UpCount(), 1u);
    EXPECT_EQ(S(Path("\\a").Parent().Text()), "\\a");
}

TEST(PathText, CombinePath)
{
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    };
    // An absolute path ignores the base, while "\top" takes over only its drive. Inner steps are
    // resolved first: "a/./b/../c" becomes "a\c" before it joins "base\". Steps beyond a plain
    // base are lost, as "..\..\x" in "a\" gives "x", but they add up when the base itself consists
    // of steps.
    const Case cases[] = {
        { "x\\y.txt", "C:\\data", "C:\\data\\x\\y.txt" },
        { "..\\z", "a\\b\\", "a\\z" },
        { "D:\\abs", "C:\\any", "D:\\abs" },
        { "D:/abs ", "C:\\any", "D:\\abs" },
        { "\\top", "C:\\data", "C:\\top" },
        { "..\\..\\x", "a\\", "x" },
        { "x", "", "x" },
        { "./x", "", ".\\x" },
        { "./x", "a", "a\\x" },
        { "..\\z", "..\\", "..\\..\\z" },
        { "a/./b/../c", "base/", "base\\a\\c" },
        { "a\\..", "base", "base\\" },
        { ".hidden\\f", "b", "b\\.hidden\\f" },
        { "/home/u/f", "x", "\\home\\u\\f" },
        // A final ".." reads as a folder, even where an empty part ends the components before it.
        { "x..", "b", "b\\x..\\" },
        { "a//..", "b", "\\..\\" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(vorn::CombinePath(c.path, c.base)), c.expected) << c.path << " in " << c.base;
}

TEST(PathText, SlashesAndSpaces)
{
    // An empty text stays empty, because adding a slash would turn it into the root.
    EXPECT_EQ(S(vorn::WithTrailingSlash("")), "");
    EXPECT_EQ(S(vorn::WithTrailingSlash("a")), "a\\");
    EXPECT_EQ(S(vorn::WithTrailingSlash("a/")), "a/");
    EXPECT_EQ(S(vorn::WithoutTrailingSlash("a\\")), "a");
    EXPECT_EQ(S(vorn::WithoutTrailingSlash("a")), "a");
    // Only the end is trimmed, so the leading space stays; slashes are turned on the way.
    EXPECT_EQ(S(vorn::TrimSpaces(" a/b \t\r\n")), " a\\b");
    EXPECT_EQ(S(vorn::TrimSpaces(" \n")), "");
}

TEST(PathText, Extensions)
{
    EXPECT_TRUE(vorn::HasExtension("x.PNG", "png"));
    EXPECT_TRUE(vorn::HasExtension(".png", "png"));
    EXPECT_FALSE(vorn::HasExtension("png", "png"));
    EXPECT_FALSE(vorn::HasExtension("xpng", "png"));

    // The marker text shows that the buffer is left alone when there is no extension. The dot in
    // "dir.x" belongs to the folder and does not count.
    char old[8] = "unset";
    EXPECT_EQ(S(vorn::ReplaceExtension("dir.x\\file", "png", old, sizeof old)), "dir.x\\file.png");
    EXPECT_STREQ(old, "unset");
    EXPECT_EQ(S(vorn::ReplaceExtension("a.txt", "", old, sizeof old)), "a");
    EXPECT_STREQ(old, "txt");
    // The size includes the terminator, so 3 bytes hold "jp" out of "jpeg".
    EXPECT_EQ(S(vorn::ReplaceExtension("a.jpeg", "png", old, 3)), "a.png");
    EXPECT_STREQ(old, "jp");
    EXPECT_EQ(S(vorn::ReplaceExtension("dir.x\\file", "")), "dir.x\\file");
}

TEST(PathText, DirectoryAndFileName)
{
    struct Case {
        const char* text;
        const char* directory;
        const char* directoryKept;
        const char* withSlash;
        const char* name;
        const char* stem;
    };
    // For "\root" the plain directory is empty, just as for a name without a folder; only the
    // forms that keep the slash tell them apart. The stem loses the last extension only: "d.e.f"
    // gives "d.e".
    const Case cases[] = {
        { "a\\b", "a", "a\\", "a\\", "b", "b" },
        { "a/b.c\\d.e.f", "a/b.c", "a/b.c\\", "a/b.c\\", "d.e.f", "d.e" },
        { "dir.x\\name", "dir.x", "dir.x\\", "dir.x\\", "name", "name" },
        { "a.b.c", "", "", "", "a.b.c", "a.b" },
        { "\\root", "", "\\", "\\", "root", "root" },
        { "", "", "", "", "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(vorn::DirectoryOf(c.text)), c.directory) << c.text;
        EXPECT_EQ(S(vorn::DirectoryOf(c.text, true)), c.directoryKept) << c.text;
        EXPECT_EQ(S(vorn::DirectoryWithSlash(c.text)), c.withSlash) << c.text;
        EXPECT_EQ(S(vorn::FileNameOf(c.text)), c.name) << c.text;
        EXPECT_EQ(S(vorn::FileNameOf(c.text, true)), c.stem) << c.text;
    }
}

/*
 * Checks how environment variables are read through GetEnvironmentVariableW and how targets are
 * opened through OpenWithShell and ShellExecuteW. ScopedEnv sets up the variables for each case,
 * so results do not hang on the machine's own settings. The shell tests put a script named
 * xdg-open first on PATH; it writes its arguments to a file, which Arguments waits for, returns
 * and removes. A result above 32 means the opener was started, and lower values are the error
 * codes.
 */
#include "compat/win32/WinEnvironment.h"
#include "compat/win32/WinError.h"
#include "compat/win32/WinShell.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

using testing_support::ScopedEnv;

std::u16string AppData()
{
    char16_t buffer[512];
    DWORD length = GetEnvironmentVariableW(u"APPDATA", buffer, 512);
    // On success the length leaves out the terminator, so it stays below 512. A result of 512 or
    // more is the size needed for a value that did not fit, and the buffer then holds nothing
    // usable.
    return length && length < 512 ? std::u16string(buffer, length) : std::u16string();
}

TEST(WinEnvironment, AppDataFallsBackToTheXdgDataFolderOnlyWhenNoWindowsFolderIsSet)
{
    struct Case {
        const char* name;
        std::optional<std::string> appData, localAppData, homePath, xdg, home;
        std::u16string expected;
    };
    // The rows follow the order of choice: APPDATA itself, then nothing if another Windows folder
    // is set, then an absolute XDG folder, then the share folder under HOME. The last row also
    // checks that UTF-8 bytes C3 A9 arrive as the single unit U+00E9.
    const Case cases[] = {
        { "APPDATA itself", "/w/app", std::nullopt, std::nullopt, "/x", "/h", u"/w/app" },
        { "another Windows folder is set", std::nullopt, "/w/local", std::nullopt, "/x", "/h", u"" },
        { "HOMEPATH counts too", std::nullopt, std::nullopt, "\\Users\\me", "/x", "/h", u"" },
        { "XDG data home", std::nullopt, std::nullopt, std::nullopt, "/x/data", "/h", u"/x/data" },
        { "relative XDG value is ignored", std::nullopt, std::nullopt, std::nullopt, "rel", "/h",
            u"/h/.local/share" },
        { "home's share folder", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/h\xC3\xA9",
            u"/h\u00e9/.local/share" },
    };
    // Cleared for all cases, so that a value from outside cannot influence the fallback.
    ScopedEnv programData("ProgramData", std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv a("APPDATA", c.appData);
        ScopedEnv l("LOCALAPPDATA", c.localAppData);
        ScopedEnv p("HOMEPATH", c.homePath);
        ScopedEnv x("XDG_DATA_HOME", c.xdg);
        ScopedEnv h("HOME", c.home);
        EXPECT_EQ(AppData(), c.expected);
    }
}

TEST(WinEnvironment, FollowsTheWindowsBufferContract)
{
    // The value is 6 bytes in UTF-8 but 4 UTF-16 units, so the size needed is 5 with the
    // terminator.
    ScopedEnv v("VORN_TEST_VALUE", "abc\xE2\x82\xAC");
    char16_t buffer[8] = { u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x' };
    EXPECT_EQ(GetEnvironmentVariableW(u"VORN_TEST_VALUE", buffer, 4), 5u) << "too small: the size needed";
    EXPECT_EQ(buffer[0], u'x') << "nothing written";
    EXPECT_EQ(GetEnvironmentVariableW(u"VORN_TEST_VALUE", nullptr, 0), 5u);
    EXPECT_EQ(GetEnvironmentVariableW(u"VORN_TEST_VALUE", buffer, 5), 4u);
    EXPECT_EQ(std::u16string(buffer), u"abc\u20ac");
    ScopedEnv gone("VORN_TEST_MISSING", std::nullopt);
    EXPECT_EQ(GetEnvironmentVariableW(u"VORN_TEST_MISSING", buffer, 8), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

// A stand-in opener on PATH that writes each of its arguments on a line of its own.
class WinShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script writes to a temporary name and then renames it, so Arguments never sees a
        // half-written file.
        auto opener = dir.write("bin/xdg-open",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (dir / "args").string()
                + ".tmp\"\nmv \"" + (dir / "args").string() + ".tmp\" \"" + (dir / "args").string() + "\"\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        // The script's folder comes first and hides any real xdg-open; the system folders stay
        // because the script needs mv.
        path.emplace("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
    }
    // The opener's arguments once it has run; empty when it did not run in time.
    std::string Arguments(int waitMs = 5000)
    {
        auto file = dir / "args";
        // Polls every 10 ms, so the default of 5000 allows 500 tries.
        for (int i = 0; i < waitMs / 10 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string args = testing_support::TempDir::read(file);
        // Removing the file makes the next call wait for a new run instead of reading the old
        // arguments.
        std::filesystem::remove(file);
        return args;
    }

    testing_support::TempDir dir;
    std::optional<ScopedEnv> path;
};

TEST_F(WinShellTest, OpensWebAddressesAndExistingFilesAsOneArgument)
{
    // The script prints one line per argument, so a single line proves that the spaces, quotes and
    // semicolon were not split or interpreted by a shell.
    EXPECT_GT(compat::OpenWithShell("https://example.org/a b?q=\"x\";rm -rf ~"), 32);
    EXPECT_EQ(Arguments(), "https://example.org/a b?q=\"x\";rm -rf ~\n");
    EXPECT_GT(compat::OpenWithShell("HTTP://example.org"), 32);
    EXPECT_EQ(Arguments(), "HTTP://example.org\n");

    auto file = dir.write("-notes $(x).txt", "hi");
    auto previous = std::filesystem::current_path();
    // The relative name resolves only from this folder. The working directory belongs to the whole
    // process, so it is put back right after the call.
    std::filesystem::current_path(dir.path());
    EXPECT_GT(reinterpret_cast<std::intptr_t>(
                  ShellExecuteW(nullptr, u"open", u"-notes $(x).txt", nullptr, nullptr, 1)),
        32);
    std::filesystem::current_path(previous);
    EXPECT_EQ(Arguments(), file.string() + "\n") << "made absolute, so never read as an option";
    auto nested = dir.write("sub/readme.txt", "hi");
    std::string windowsStyle = (dir.path() / "sub").string() + "\\readme.txt";
    EXPECT_GT(compat::OpenWithShell(windowsStyle), 32);
    EXPECT_EQ(Arguments(), nested.string() + "\n");
}

TEST_F(WinShellTest, RefusesEverythingElse)
{
    struct Case {
        const char* target;
        int result;
    };
    const Case cases[] = {
        { "", SE_ERR_FNF },
        { "no-such-file.txt", SE_ERR_FNF },
        { "javascript:alert(1)", SE_ERR_ACCESSDENIED },
        { "file:///etc/passwd", SE_ERR_ACCESSDENIED },
        { "mailto:a@b.c", SE_ERR_ACCESSDENIED },
        { "ftp://example.org", SE_ERR_ACCESSDENIED },
        { "https://example.org/\nsecond", SE_ERR_ACCESSDENIED },
        { "http://", SE_ERR_FNF },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(compat::OpenWithShell(c.target), c.result);
    }
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecuteW(nullptr, u"print", u"https://example.org", nullptr, nullptr, 1)),
        SE_ERR_NOASSOC);
    // This folder was never created, so no opener can be found while the variable lives.
    ScopedEnv noPath("PATH", (dir / "empty").string());
    EXPECT_EQ(compat::OpenWithShell("https://example.org"), SE_ERR_NOASSOC) << "no opener installed";
    // The wait is short because nothing should come. No earlier line in this test removes the
    // file, so an opener started by any of the refused targets would show up here as well.
    EXPECT_EQ(Arguments(300), "");
}

} // namespace

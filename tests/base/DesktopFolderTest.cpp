#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include "vorn/core/DesktopFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using testing_support::ScopedEnv;

// The desktop is the folder the user's directories file names (a local name such as "Schreibtisch"),
// unless the variable names one; a line of a form the file does not use leaves the default, and so
// does a file that is no regular file (a named pipe, which a careless read would wait on for ever) or
// one far longer than such a file is.
TEST(DesktopFolder, IsTheOneTheUsersDirectoriesName)
{
    testing_support::TempDir dir;
    const std::string home = (dir / "home").string();
    const std::string config = (dir / "config").string();
    const std::string homeConfig = home + "/.config";
    struct Case {
        const char* name;
        std::optional<std::string> variable; // XDG_DESKTOP_DIR
        std::optional<std::string> configHome; // XDG_CONFIG_HOME
        std::string fileFolder; // where the user's directories file lies
        std::optional<std::string> file; // none when missing; "pipe": a named pipe
        std::string expected;
    };
    const Case cases[] = {
        { "local name", std::nullopt, config, config, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
            home + "/Schreibtisch" },
        { "absolute", std::nullopt, config, config, "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk" },
        { "comments, blanks, other keys; the last line counts", std::nullopt, config, config,
            "# XDG_DESKTOP_DIR=\"$HOME/no\"\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/first\"\n"
            "  XDG_DESKTOP_DIR = \"$HOME/Bureau\"\n",
            home + "/Bureau" },
        { "shell quoting", std::nullopt, config, config,
            "XDG_DESKTOP_DIR=\"$HOME/Mein \\\"Tisch\\\" \\$1\"\n", home + "/Mein \"Tisch\" $1" },
        { "home itself", std::nullopt, config, config, "XDG_DESKTOP_DIR=\"$HOME\"\n", home },
        { "a relative value", std::nullopt, config, config, "XDG_DESKTOP_DIR=\"Desk\"\n", home + "/Desktop" },
        { "another variable", std::nullopt, config, config, "XDG_DESKTOP_DIR=\"$HOMEPATH/x\"\n",
            home + "/Desktop" },
        { "no closing quote", std::nullopt, config, config, "XDG_DESKTOP_DIR=\"$HOME/Desk\n",
            home + "/Desktop" },
        { "no file", std::nullopt, config, config, std::nullopt, home + "/Desktop" },
        { "a named pipe", std::nullopt, config, config, "pipe", home + "/Desktop" },
        { "a huge file", std::nullopt, config, config,
            std::string(100'000, '\n') + "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n", home + "/Desktop" },
        { "the variable wins", "/run/desk", config, config, "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
            "/run/desk" },
        { "a relative variable is ignored", "desk", config, config, "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n",
            home + "/Escritorio" },
        { "the config home's default", std::nullopt, std::nullopt, homeConfig,
            "XDG_DESKTOP_DIR=\"$HOME/Skrivebord\"\n", home + "/Skrivebord" },
        { "a relative config home is ignored", std::nullopt, "config", homeConfig,
            "XDG_DESKTOP_DIR=\"$HOME/Pulpit\"\n", home + "/Pulpit" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "config");
        std::filesystem::remove_all(dir / "home");
        if (c.file)
            std::filesystem::create_directories(c.fileFolder);
        if (c.file == "pipe")
            ASSERT_EQ(mkfifo((c.fileFolder + "/user-dirs.dirs").c_str(), 0600), 0);
        else if (c.file)
            std::ofstream(c.fileFolder + "/user-dirs.dirs") << *c.file;
        ScopedEnv h("HOME", home);
        ScopedEnv x("XDG_CONFIG_HOME", c.configHome);
        ScopedEnv d("XDG_DESKTOP_DIR", c.variable);
        EXPECT_EQ(vorn::DesktopFolder(), c.expected);
    }
}

} // namespace

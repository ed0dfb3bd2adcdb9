/*
 * Checks how the application info chooses its folders: the data folder from environment variables,
 * the user's folder below it, and the resource folder from the command line. The fixture creates
 * the single instance with those variables cleared, and a test sets the ones it needs before
 * asking. Environment and instance belong to the whole process, so TearDown destroys the one and
 * restores the other. Expected paths are written with backslashes even where the variable holds
 * slashes.
 */
#include "vorn/misc/AppProps.h"

#include "vorn/core/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// A variable that a test sets must be listed here, or its former value is lost to later tests.
const char* const kVariables[]
    = { "APPDATA", "LOCALAPPDATA", "ProgramData", "HOMEPATH", "HOMEDRIVE", "XDG_DATA_HOME", "HOME" };

// Clears the variables that choose the data folder and puts them back afterwards.
class AppInfoFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // The optional keeps an unset variable apart from an empty one.
            mSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        mInfo = vorn::AppInfo::Create();
    }
    void TearDown() override
    {
        vorn::AppInfo::Destroy();
        for (const auto& [name, value] : mSaved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
    vorn::AppInfo* mInfo = nullptr;
};

} // namespace

TEST_F(AppInfoFolders, TheFirstSetVariableGivesTheDataFolder)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> set;
        const char* expected;
    };
    // Each Windows case leaves out the variable that won before it, which proves the order.
    // HOMEDRIVE adds nothing to HOMEPATH, and a relative XDG_DATA_HOME is passed over in favour of
    // HOME.
    const Case cases[] = {
        { { { "APPDATA", "/a" }, { "LOCALAPPDATA", "/l" }, { "HOMEPATH", "/h" } }, "\\a" },
        { { { "LOCALAPPDATA", "/l" }, { "ProgramData", "/p" } }, "\\l" },
        { { { "ProgramData", "/p" }, { "HOMEPATH", "/h" } }, "\\p" },
        { { { "HOMEPATH", "/h" }, { "HOMEDRIVE", "C:" }, { "XDG_DATA_HOME", "/x" } }, "\\h" },
        // None of the Windows folders: the platform's data folder.
        { { { "XDG_DATA_HOME", "/x/data" }, { "HOME", "/home/me" } }, "\\x\\data" },
        { { { "XDG_DATA_HOME", "relative" }, { "HOME", "/home/me" } }, "\\home\\me\\.local\\share" },
        { { { "HOME", "/home/me" } }, "\\home\\me\\.local\\share" },
    };
    for (const Case& c : cases) {
        for (const auto& [name, value] : c.set)
            setenv(name, value, 1);
        EXPECT_STREQ(vorn::GetAppDataFolder().c_str(), c.expected);
        // Cleared again, or a variable of this case could win in the next one.
        for (const auto& [name, value] : c.set)
            unsetenv(name);
    }
}

TEST_F(AppInfoFolders, UserDataFolderEndsWithKorvaneAndTheTitle)
{
    setenv("LOCALAPPDATA", "/data", 1);
    const char* words[] = { "game" };
    mInfo->InitFolders(1, words);
    EXPECT_STREQ(mInfo->UserDataFolder().c_str(), "\\data\\Korvane");
    EXPECT_TRUE(mInfo->UserDataFolder().IsDisk());

    mInfo->SetTitle("My Game");
    // The folders have to be initialised again after the title changes; the title then becomes the
    // last part of the path.
    mInfo->InitFolders(1, words);
    EXPECT_STREQ(mInfo->UserDataFolder().c_str(), "\\data\\Korvane\\My Game");
}

TEST_F(AppInfoFolders, ResourceFolderFollowsTheCommandLine)
{
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_STREQ(mInfo->AppName().c_str(), exe.stem().c_str());
    nstd::string cwd = vorn::GetCurrentDir();

    struct Case {
        std::vector<const char*> words;
        bool fromCwd;
    };
    // The option is matched by its beginning and by case: -ard=cwdX still counts, -ARD=cwd does
    // not. Without it the resource folder is the module folder.
    const Case cases[] = {
        { { "game" }, false },
        { { "-ard=cwd" }, false }, // the program path is not an option
        { { "game", "-nosound", "-ard=cwdX" }, true },
        { { "game", "-ARD=cwd" }, false },
    };
    for (const Case& c : cases) {
        mInfo->InitFolders(static_cast<int>(c.words.size()), c.words.data());
        EXPECT_STREQ(mInfo->ResourceFolder().c_str(), c.fromCwd ? cwd.c_str() : mInfo->ModuleFolder().c_str())
            << c.words.back();
    }
}

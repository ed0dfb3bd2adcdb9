/*
 * Follows the application info from creation to destruction and compares its module path and
 * folder with the link /proc/self/exe.
 */
#include "vorn/misc/AppProps.h"

#include "vorn/core/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(AppInfo, ModuleFolderIsTheFolderOfTheExecutable)
{
    // Holds only if earlier tests in the process destroyed their instance.
    EXPECT_EQ(vorn::AppInfo::Instance(), nullptr);
    vorn::AppInfo* info = vorn::AppInfo::Create();
    EXPECT_EQ(vorn::AppInfo::Instance(), info);

    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_STREQ(info->ModulePath().c_str(), vorn::fs::FromSystemPath(exe.c_str()).c_str());
    EXPECT_STREQ(info->ModuleFolder().c_str(), vorn::fs::FromSystemPath(exe.parent_path().c_str()).c_str());
    EXPECT_TRUE(info->ModulePath().IsDisk());
    EXPECT_TRUE(info->ModuleFolder().IsDisk());
    // Create alone leaves the user's folder empty.
    EXPECT_TRUE(info->UserDataFolder().empty());

    vorn::AppInfo::Destroy();
    EXPECT_EQ(vorn::AppInfo::Instance(), nullptr);
}

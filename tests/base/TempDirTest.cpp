/*
 * Checks that writing into a temporary folder makes the missing subfolders and that leaving the
 * scope deletes it.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(TempDir, WritesReadsAndCleansUp)
{
    std::filesystem::path root;
    {
        testing_support::TempDir dir;
        root = dir.path();
        auto file = dir.write("a/b/c.txt", "hello");
        EXPECT_EQ(testing_support::TempDir::read(file), "hello");
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

#include "LevelFileFuzzEntry.h"

#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The level-file fuzzer's corpus, here under the test build's sanitizers.
TEST(FuzzCorpus, LevelFile)
{
    testing_support::MessageBoxRecorder boxes;
    const char* root = std::getenv("VORN_TEST_DATA");
    ASSERT_NE(root, nullptr);
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(root) / "fuzz" / "corpus" / "level_file")) {
        std::ifstream input(file.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.path().filename().string());
        game_testing::FuzzLevelFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

} // namespace

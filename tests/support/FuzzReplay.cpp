/*
 * Feeds each file of a fuzz target's corpus folder, read whole as binary, to the target's entry
 * function, with the file's name in the trace of a failed expectation.
 */
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace testing_support {

void ReplayCorpus(const char* target, void (*entry)(const std::uint8_t* data, std::size_t size))
{
    const char* root = std::getenv("VORN_TEST_DATA");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path folder = std::filesystem::path(root) / "fuzz" / "corpus" / target;
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        std::ifstream input(file.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.path().filename().string());
        entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    // A folder without files would otherwise pass without having tested anything.
    EXPECT_GT(replayed, 0);
}

} // namespace testing_support

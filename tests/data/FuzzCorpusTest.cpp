#include "data/FuzzEntries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Every input of a fuzz target's checked-in corpus goes through the same entry as under libFuzzer,
// here with the test build's sanitizers.
void Replay(const char* target, void (*entry)(const std::uint8_t*, std::size_t))
{
    const char* root = std::getenv("VORN_TEST_DATA");
    ASSERT_NE(root, nullptr);
    std::filesystem::path folder = std::filesystem::path(root) / "fuzz" / "corpus" / target;
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        std::ifstream input(file.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.path().filename().string());
        entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

TEST(FuzzCorpus, XmlParser)
{
    Replay("xml_parser", testing_support::FuzzXmlParser);
}

TEST(FuzzCorpus, XmlArchive)
{
    Replay("xml_archive", testing_support::FuzzXmlArchive);
}

TEST(FuzzCorpus, PakMount)
{
    Replay("pak_mount", testing_support::FuzzPakMount);
}

TEST(FuzzCorpus, DescParser)
{
    Replay("desc_parser", testing_support::FuzzDescParser);
}

TEST(FuzzCorpus, Manifest)
{
    Replay("manifest", testing_support::FuzzManifest);
}

} // namespace

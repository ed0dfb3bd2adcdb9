#include "content/ContentFuzzEntries.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ReplayCorpus;

// The content fuzzers' corpora, here under the test build's sanitizers.
TEST(ContentFuzzCorpus, Settings)
{
    ReplayCorpus("settings", content_testing::FuzzSettings);
}

TEST(ContentFuzzCorpus, GameStructure)
{
    ReplayCorpus("game_structure", content_testing::FuzzGameStructure);
}

TEST(ContentFuzzCorpus, Location)
{
    ReplayCorpus("location", content_testing::FuzzLocation);
}

TEST(ContentFuzzCorpus, ObjectFile)
{
    ReplayCorpus("object_file", content_testing::FuzzObjectFile);
}

TEST(ContentFuzzCorpus, TaskList)
{
    ReplayCorpus("task_list", content_testing::FuzzTaskList);
}

TEST(ContentFuzzCorpus, Diary)
{
    ReplayCorpus("diary", content_testing::FuzzDiary);
}

TEST(ContentFuzzCorpus, BeltPack)
{
    ReplayCorpus("belt_pack", content_testing::FuzzBeltPack);
}

TEST(ContentFuzzCorpus, Window)
{
    ReplayCorpus("window", content_testing::FuzzWindow);
}

} // namespace

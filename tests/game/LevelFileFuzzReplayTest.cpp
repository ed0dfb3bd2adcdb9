#include "LevelFileFuzzEntry.h"

#include "support/FuzzReplay.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

namespace {

// The level-file fuzzer's corpus, here under the test build's sanitizers.
TEST(FuzzCorpus, LevelFile)
{
    testing_support::MessageBoxRecorder boxes;
    testing_support::ReplayCorpus("level_file", game_testing::FuzzLevelFile);
}

} // namespace

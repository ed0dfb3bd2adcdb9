#include "ProfileFuzzEntries.h"

#include "support/FuzzReplay.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

namespace {

// The profile fuzzers' corpora, here under the test build's sanitizers.
TEST(FuzzCorpus, ProfileFile)
{
    testing_support::MessageBoxRecorder boxes;
    testing_support::ReplayCorpus("profile_file", profile_samples::FuzzProfileFile);
}

TEST(FuzzCorpus, ProfileList)
{
    testing_support::MessageBoxRecorder boxes;
    testing_support::ReplayCorpus("profile_list", profile_samples::FuzzProfileList);
}

} // namespace

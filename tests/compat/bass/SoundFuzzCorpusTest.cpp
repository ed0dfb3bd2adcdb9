/*
 * Replays the corpus named sound through FuzzSound, which returns no result to compare.
 */
#include "compat/bass/SoundFuzzEntry.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

namespace {

TEST(FuzzCorpus, Sound)
{
    testing_support::ReplayCorpus("sound", bass_test::FuzzSound);
}

} // namespace

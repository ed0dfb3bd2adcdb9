/*
 * Replays the stored "script" corpus through FuzzScript as one test.
 */
#include "squirrel/ScriptFuzzEntry.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

namespace {

TEST(FuzzCorpus, Script)
{
    testing_support::ReplayCorpus("script", squirrel_test::FuzzScript);
}

} // namespace

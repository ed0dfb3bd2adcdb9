/*
 * Replays the saved anima and particle inputs through their fuzz entries as ordinary tests.
 */
#include "scene/SceneFuzzEntries.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ReplayCorpus;

TEST(FuzzCorpus, Anima)
{
    ReplayCorpus("anima", scene_test::FuzzAnima);
}

TEST(FuzzCorpus, Particles)
{
    ReplayCorpus("particles", scene_test::FuzzParticles);
}

} // namespace

/*
 * Replays each stored corpus through the entry function for its kind, one test each for PNG, JPEG,
 * Theora and font data.
 */
#include "render/RenderFuzzEntries.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ReplayCorpus;

TEST(FuzzCorpus, Png)
{
    ReplayCorpus("png", render_test::FuzzPng);
}

TEST(FuzzCorpus, Jpeg)
{
    ReplayCorpus("jpeg", render_test::FuzzJpeg);
}

TEST(FuzzCorpus, Theora)
{
    ReplayCorpus("theora", render_test::FuzzTheora);
}

TEST(FuzzCorpus, Font)
{
    ReplayCorpus("font", render_test::FuzzFont);
}

} // namespace

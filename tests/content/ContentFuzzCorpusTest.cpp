/*
 * Turns each pair of a target name and a fuzz entry function, listed in the table at the end, into
 * one test that hands both to the replay helper.
 */
#include "content/ContentFuzzEntries.h"
#include "content/ScreenFuzzEntries.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct Corpus {
    // Kept as a bare pointer, so it must outlive the tests, as the string literals below do.
    const char* target;
    void (*entry)(const std::uint8_t* data, std::size_t size);
    // GoogleTest finds this by argument-dependent lookup; without it a parameter would be printed
    // as raw bytes, pointer values included.
    friend void PrintTo(const Corpus& corpus, std::ostream* out) { *out << corpus.target; }
};

class ContentFuzzCorpus : public testing::TestWithParam<Corpus> { };

// The content fuzzers' corpora, here under the test build's sanitizers.
TEST_P(ContentFuzzCorpus, Replays)
{
    testing_support::ReplayCorpus(GetParam().target, GetParam().entry);
}

// The last argument names each test by its target instead of its index, as in
// Targets/ContentFuzzCorpus.Replays/task_list, so targets must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, ContentFuzzCorpus,
    testing::Values(Corpus { "settings", content_testing::FuzzSettings },
        Corpus { "game_structure", content_testing::FuzzGameStructure },
        Corpus { "location", content_testing::FuzzLocation },
        Corpus { "object_file", content_testing::FuzzObjectFile },
        Corpus { "task_list", content_testing::FuzzTaskList }, Corpus { "diary", content_testing::FuzzDiary },
        Corpus { "belt_pack", content_testing::FuzzBeltPack },
        Corpus { "window", content_testing::FuzzWindow },
        Corpus { "level_scene", content_testing::FuzzLevelScene },
        Corpus { "level_script", content_testing::FuzzLevelScript },
        Corpus { "panel_script", content_testing::FuzzPanelScript }),
    [](const testing::TestParamInfo<Corpus>& info) { return std::string(info.param.target); });

} // namespace

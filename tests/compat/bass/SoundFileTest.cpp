#include "compat/bass/SoundFile.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace bass_test;

// A file cut short plays up to its break without an error from the decoders: whether it breaks off
// is asked of its pages.
TEST(SoundFile, EndsEarlyTellsAFileCutShortFromAWholeOne)
{
    const std::string ogg = MakeOgg(Sine(22050, 1, 440, 0.5f, 1.0), 22050, 1);
    const std::string wav = MakeWav(Sine(22050, 1, 440, 0.5f, 0.1), 22050, 1, 16);
    const struct {
        const char* name;
        std::string data;
        bool early;
    } cases[] = {
        { "a whole Ogg file", ogg, false },
        { "an Ogg file with its last page cut", ogg.substr(0, ogg.size() - 10), true },
        { "an Ogg file cut in half", ogg.substr(0, ogg.size() / 2), true },
        // The first page of a Vorbis stream is its 58-byte identification header.
        { "an Ogg file cut after its first page", ogg.substr(0, 58), true },
        { "an Ogg file cut inside its first page", ogg.substr(0, 40), false },
        { "the Ogg magic and nothing else", "OggS but not really", false },
        { "a WAVE file", wav, false },
        { "no sound file", "this is no sound file, just words", false },
    };
    for (const auto& c : cases) {
        std::unique_ptr<compat::bass::ByteSource> source = compat::bass::MakeMemorySource(c.data.data(), c.data.size());
        EXPECT_EQ(compat::bass::EndsEarly(*source), c.early) << c.name;
        EXPECT_EQ(source->Tell(), 0u) << c.name;
    }
}

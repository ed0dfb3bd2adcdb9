/*
 * Renders music, sound effects and speech from small descriptions and checks the samples by length
 * and loudness, not by exact values. Music also goes through the Vorbis encoder and back through
 * the engine's decoder. Malformed descriptions and an unknown voice must throw.
 */
#include "compat/bass/SoundFile.h"
#include "tools/content/SoundRecipe.h"
#include "tools/content/Speech.h"
#include "tools/content/VorbisEncoder.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cmath>

namespace {

// The error code is dropped here; callers see a failure as a null pointer.
std::shared_ptr<const compat::bass::PcmData> Decode(const std::string& bytes)
{
    auto source = compat::bass::MakeMemorySource(bytes.data(), bytes.size());
    int error = 0;
    return compat::bass::DecodeWholeFile(*source, error);
}

TiXmlElement Parse(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    EXPECT_FALSE(document.Error()) << xml;
    // Returns a copy, because the document that owns the element ends with this function. The text
    // must have a root element.
    return *document.RootElement();
}

// Takes the absolute value, so negative swings count too; no samples give 0.
float Peak(const std::vector<float>& samples)
{
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

} // namespace

// A looping piece lasts exactly its beats (the reverberation's tail folded onto its start), stays
// below full scale, and the engine's decoder reads the encoded file back.
TEST(SoundRecipe, LoopingMusicLastsItsBeatsAndDecodes)
{
    const content::Audio music = content::RenderMusic(Parse(R"(<Music name="m" tempo="120" loop="true">
  <Track instrument="pad">C4+E4+G4/2 | r/1 A3/1</Track>
  <Track instrument="pluck" gain="2">C5/1 E5/1 G5/2</Track>
</Music>)"));
    EXPECT_EQ(music.channels, 2);
    // Both tracks add up to four beats, which at 120 beats a minute is two seconds. The other
    // factor of 2 is the two channels, whose samples share one vector.
    EXPECT_EQ(music.frames.size(), static_cast<std::size_t>(2 * content::kSoundRate * 2));
    // The upper bound must hold despite the gain of 2 on one track; the lower one rules out near
    // silence.
    EXPECT_LE(Peak(music.frames), 0.851f);
    EXPECT_GT(Peak(music.frames), 0.5f);

    const auto decoded = Decode(content::EncodeVorbis(music.frames, content::kSoundRate, 2));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->channels, 2);
    EXPECT_EQ(decoded->Frames(), music.frames.size() / 2);
}

TEST(SoundRecipe, SoundsMixTheirVoicesAndRefuseNonsense)
{
    const content::Audio click = content::RenderSound(Parse(
        R"(<Sound name="s"><Voice freq="1000" to="500" length="0.1" release="0.1"/><Voice wave="noise" start="0.3" length="0.1" release="0"/></Sound>)"));
    EXPECT_EQ(click.channels, 1);
    // The first voice ends at 0.1 + 0.1 = 0.2 seconds and the second at 0.3 + 0.1 = 0.4, so the
    // latest end sets the length.
    EXPECT_EQ(click.frames.size(), static_cast<std::size_t>(0.4 * content::kSoundRate));

    for (const char* bad : {
             R"(<Sound name="s"/>)",
             R"(<Sound name="s"><Voice wave="organ"/></Sound>)",
             R"(<Sound name="s"><Voice freq="-3"/></Sound>)",
             R"(<Music name="m"><Track instrument="kazoo">C4/1</Track></Music>)",
             R"(<Music name="m"><Track>H4/1</Track></Music>)",
             R"(<Music name="m"><Track>C4</Track></Music>)",
         }) {
        const TiXmlElement e = Parse(bad);
        // The root element's name picks the renderer, so one list serves both kinds.
        EXPECT_THROW(std::string(e.Value()) == "Sound" ? content::RenderSound(e) : content::RenderMusic(e),
            std::runtime_error)
            << bad;
    }
}

TEST(Speech, EspeakSpeaksALineAndRefusesAnUnknownVoice)
{
    int rate = 0;
    const std::vector<float> line = content::Speak("The lighthouse is dark.", content::SpeechStyle(), rate);
    EXPECT_GT(rate, 8000);
    // At one sample per tick of the rate, this is more than half a second of speech.
    EXPECT_GT(line.size(), static_cast<std::size_t>(rate / 2));
    EXPECT_GT(Peak(line), 0.05f);
    content::SpeechStyle unknown;
    unknown.voice = "xx-nowhere";
    EXPECT_THROW(content::Speak("hello", unknown, rate), std::runtime_error);
}

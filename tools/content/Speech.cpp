/*
 * Turns recipe lines into spoken Ogg Vorbis clips. Each line's style is the root's style with its
 * own attributes laid over it; Speak hands the text to espeak-ng, whose callback fills a local
 * vector through gCollected, and the samples then go to the Vorbis encoder at the engine's rate.
 * Because that pointer is shared, Speak must not run on two threads at once.
 */
#include "tools/content/Speech.h"

#include "tools/content/Files.h"
#include "tools/content/VorbisEncoder.h"

#include <espeak-ng/speak_lib.h>
#include <tinyxml.h>

#include <stdexcept>

namespace content {

namespace {

// espeak-ng calls back with each piece of speech; the lines are spoken one at a time.
std::vector<float>* gCollected = nullptr;

int Collect(short* samples, int count, espeak_EVENT*)
{
    // A null sample pointer adds nothing. Dividing by 32768 maps -32768 to -1 and keeps 32767 just
    // below 1.
    for (int i = 0; samples && i < count; ++i)
        gCollected->push_back(samples[i] / 32768.f);
    // Zero tells espeak-ng to carry on; 1 would abort the synthesis.
    return 0;
}

class Engine {
public:
    Engine()
    {
        mRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (mRate <= 0)
            throw std::runtime_error("espeak-ng cannot start (is espeak-ng-data installed?)");
        espeak_SetSynthCallback(Collect);
    }
    ~Engine() { espeak_Terminate(); }
    int Rate() const { return mRate; }

private:
    int mRate = 0;
};

} // namespace

std::vector<float> Speak(const std::string& text, const SpeechStyle& style, int& rate)
{
    // Started by the first call and kept until the program exits. If the constructor throws, the
    // next call tries again.
    static Engine engine;
    if (espeak_SetVoiceByName(style.voice.c_str()) != EE_OK)
        throw std::runtime_error("espeak-ng has no voice " + style.voice);
    espeak_SetParameter(espeakRATE, style.rate, 0);
    espeak_SetParameter(espeakPITCH, style.pitch, 0);
    std::vector<float> frames;
    gCollected = &frames;
    // The size counts the terminating null.
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    // Wait for all callbacks before gCollected lets go of the local vector.
    espeak_Synchronize();
    gCollected = nullptr;
    if (result != EE_OK || frames.empty())
        throw std::runtime_error("espeak-ng could not speak \"" + text + "\"");
    rate = engine.Rate();
    return frames;
}

void RenderVoiceRecipe(const std::filesystem::path& recipe, const std::filesystem::path& folder)
{
    TiXmlDocument document;
    const std::string bytes = ReadFile(recipe);
    document.Parse(bytes.c_str());
    const TiXmlElement* root = document.RootElement();
    if (document.Error() || !root)
        throw std::runtime_error(recipe.string() + ":" + std::to_string(document.ErrorRow()) + ": "
            + (document.Error() ? document.ErrorDesc() : "no root element"));
    // Takes the style by value, so a line's pitch of 70 leaves the next line at the common 50. An
    // absent attribute keeps the inherited value.
    auto style = [](const TiXmlElement& e, SpeechStyle s) {
        if (e.Attribute("voice"))
            s.voice = e.Attribute("voice");
        e.QueryIntAttribute("rate", &s.rate);
        e.QueryIntAttribute("pitch", &s.pitch);
        return s;
    };
    const SpeechStyle common = style(*root, SpeechStyle());
    for (const TiXmlElement* line = root->FirstChildElement("Line"); line; line = line->NextSiblingElement("Line")) {
        const char* name = line->Attribute("name");
        const char* text = line->GetText();
        try {
            if (!name || !InsideFolder(name) || !text)
                throw std::runtime_error("a line needs a name inside the data folder and a text");
            int rate = 0;
            const std::vector<float> frames = Speak(text, style(*line, common), rate);
            WriteIfChanged(folder / (std::string(name) + ".ogg"), EncodeVorbis(frames, rate, 1, 0.2f));
        } catch (const std::runtime_error& error) {
            // Adds the recipe's path and row to faults from speaking, encoding or the check above.
            throw std::runtime_error(recipe.string() + ":" + std::to_string(line->Row()) + ": " + error.what());
        }
    }
}

} // namespace content

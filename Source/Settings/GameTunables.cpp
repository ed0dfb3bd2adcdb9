#include "Settings/GameTunables.h"

#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/NumberText.h"

GameTunables gGameTunables;

namespace {

// A single value, stored only when the text holds a number.
void ReadFloat(const Quodle::XMLElement& element, const char* name, float& value)
{
    if (const nstd::string* text = element.FindAttribute(name))
        vorn::StringToFloat(*text, value);
}

// Up to three comma-separated values; fewer leave the rest unchanged.
void ReadTriple(const Quodle::XMLElement& element, const char* name, DifficultyTriple& triple)
{
    const nstd::string* text = element.FindAttribute(name);
    if (!text || text->empty())
        return;
    float read[3];
    int count = vorn::ParseFloatList(*text, read, 3);
    for (int i = 0; i < count; ++i)
        triple.values[i] = read[i];
}

void ReadColor(const Quodle::XMLElement& element, const char* name, Zeth::Color& color)
{
    const nstd::string* text = element.FindAttribute(name);
    if (!text || text->empty())
        return;
    int read[4];
    int count = vorn::ParseIntList(*text, read, 4);
    std::int32_t* channels[4] = { &color.red, &color.green, &color.blue, &color.alpha };
    for (int i = 0; i < count; ++i)
        *channels[i] = read[i];
}

} // namespace

void GameTunables::Load(const char* path)
{
    // Unlike the other values, a missing or unreadable pivot falls back to 1 on every load.
    bool pivotRead = false;
    Quodle::XMLParser parser;
    if (parser.OpenFile(nstd::string(path))) {
        Quodle::XMLElement element;
        while (parser.NextElement(element)) {
            if (element.kind != Quodle::XMLElement::kStart || element.section != "/Settings")
                continue;
            ReadFloat(element, "HintRadius", HintRadius);
            ReadTriple(element, "HintFillUpTime", HintFillUpTime);
            ReadTriple(element, "HintTimeStep", HintTimeStep);
            ReadTriple(element, "HintFillUpTimeISPY", HintFillUpTimeISPY);
            ReadTriple(element, "HintTimeStepISPY", HintTimeStepISPY);
            ReadTriple(element, "SkipPuzzleFillUpTime", SkipPuzzleFillUpTime);
            ReadTriple(element, "SkipPuzzleTimeStep", SkipPuzzleTimeStep);
            ReadTriple(element, "FirstTipTime", FirstTipTime);
            ReadTriple(element, "TipTime", TipTime);
            ReadTriple(element, "TipTimeStep", TipTimeStep);
            ReadFloat(element, "CircleSpeed", CircleSpeed);
            ReadColor(element, "PuzzleFadeColor", PuzzleFadeColor);
            ReadFloat(element, "PanaramaCoefficient", PanaramaCoefficient);
            ReadFloat(element, "AmbientTrackStartDelay", AmbientTrackStartDelay);
            ReadFloat(element, "AmbientTrackPause", AmbientTrackPause);
            ReadFloat(element, "FadeInPeriod", FadeInPeriod);
            ReadFloat(element, "FadeOutPeriod", FadeOutPeriod);
            ReadFloat(element, "TransitionLevelTime", TransitionLevelTime);
            if (const nstd::string* text = element.FindAttribute("TransitionScalePivate"))
                pivotRead = vorn::StringToFloat(*text, TransitionScalePivate);
            ReadFloat(element, "VolumeAmbientPuzzle", VolumeAmbientPuzzle);
        }
    }
    if (!pivotRead)
        TransitionScalePivate = 1.0f;
}

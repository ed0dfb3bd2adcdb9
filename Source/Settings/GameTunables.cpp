#include "Settings/GameTunables.h"

#include "GameObjects/ContentErrors.h"

#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/Format.h"
#include "vorn/core/NumberText.h"

#include <cmath>

GameTunables gGameTunables;

namespace {

// Times never run backwards; other values may take any finite number.
enum class Range { kAny, kTime };

// A number the file gives: one that is not finite is refused (the value keeps what it held), a
// negative time becomes 0; either is reported to the developer.
bool Accept(const char* name, float read, float& value, Range range)
{
    if (!std::isfinite(read)) {
        GAME_DEVELOPER_MESSAGE(vorn::Format("Settings.xml -> %s: %g is not a finite number, %g is kept", name,
            static_cast<double>(read), static_cast<double>(value)));
        return false;
    }
    if (range == Range::kTime && read < 0.0f) {
        GAME_DEVELOPER_MESSAGE(vorn::Format(
            "Settings.xml -> %s: a time can't be < 0 (%g), 0 is used", name, static_cast<double>(read)));
        read = 0.0f;
    }
    value = read;
    return true;
}

// A single value, stored only when the text holds a number.
bool ReadFloat(const Quodle::XMLElement& element, const char* name, float& value, Range range = Range::kAny)
{
    const nstd::string* text = element.FindAttribute(name);
    float read = 0.0f;
    return text && vorn::StringToFloat(*text, read) && Accept(name, read, value, range);
}

// Up to three comma-separated times; fewer leave the rest unchanged.
void ReadTimes(const Quodle::XMLElement& element, const char* name, DifficultyTriple& triple)
{
    const nstd::string* text = element.FindAttribute(name);
    if (!text || text->empty())
        return;
    float read[3];
    int count = vorn::ParseFloatList(*text, read, 3);
    for (int i = 0; i < count; ++i)
        Accept(name, read[i], triple.values[i], Range::kTime);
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
            ReadTimes(element, "HintFillUpTime", HintFillUpTime);
            ReadTimes(element, "HintTimeStep", HintTimeStep);
            ReadTimes(element, "HintFillUpTimeISPY", HintFillUpTimeISPY);
            ReadTimes(element, "HintTimeStepISPY", HintTimeStepISPY);
            ReadTimes(element, "SkipPuzzleFillUpTime", SkipPuzzleFillUpTime);
            ReadTimes(element, "SkipPuzzleTimeStep", SkipPuzzleTimeStep);
            ReadTimes(element, "FirstTipTime", FirstTipTime);
            ReadTimes(element, "TipTime", TipTime);
            ReadTimes(element, "TipTimeStep", TipTimeStep);
            ReadFloat(element, "CircleSpeed", CircleSpeed);
            ReadColor(element, "PuzzleFadeColor", PuzzleFadeColor);
            ReadFloat(element, "PanaramaCoefficient", PanaramaCoefficient);
            ReadFloat(element, "AmbientTrackStartDelay", AmbientTrackStartDelay, Range::kTime);
            ReadFloat(element, "AmbientTrackPause", AmbientTrackPause, Range::kTime);
            ReadFloat(element, "FadeInPeriod", FadeInPeriod, Range::kTime);
            ReadFloat(element, "FadeOutPeriod", FadeOutPeriod, Range::kTime);
            ReadFloat(element, "TransitionLevelTime", TransitionLevelTime, Range::kTime);
            if (element.FindAttribute("TransitionScalePivate"))
                pivotRead = ReadFloat(element, "TransitionScalePivate", TransitionScalePivate);
            ReadFloat(element, "VolumeAmbientPuzzle", VolumeAmbientPuzzle);
        }
    }
    if (!pivotRead)
        TransitionScalePivate = 1.0f;
}

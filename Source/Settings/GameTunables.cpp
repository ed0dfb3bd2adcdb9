#include "Settings/GameTunables.h"

#include "GameObjects/ContentErrors.h"

#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <vector>

GameTunables gGameTunables;

namespace {

// Times never run backwards; other values may take any finite number.
enum class Range { kAny, kTime };

// The values of the file that were refused or corrected: each is logged as it is met, and the
// developer hears of them all in one box once the file is read.
class Refusals {
public:
    void Add(const char* name, const nstd::string& why)
    {
        VORN_LOG("Settings.xml -> " << name << ": " << why.c_str());
        ++mCount;
        if (std::find(mNames.begin(), mNames.end(), name) == mNames.end())
            mNames.emplace_back(name);
    }

    void Tell() const
    {
        if (mCount == 0)
            return;
        nstd::string names;
        for (const nstd::string& name : mNames)
            names += (names.empty() ? "" : ", ") + name;
        GAME_DEVELOPER_MESSAGE(
            vorn::Format("Settings.xml -> %d values refused or corrected (each told in the log): %s", mCount,
                names.c_str()));
    }

private:
    int mCount = 0;
    std::vector<nstd::string> mNames;
};

// A number the file gives: one that is not finite is refused (the value keeps what it held), a
// negative time becomes 0.
bool Accept(const char* name, float read, float& value, Range range, Refusals& refusals)
{
    if (!std::isfinite(read)) {
        refusals.Add(name,
            vorn::Format("%g is not a finite number, %g is kept", static_cast<double>(read),
                static_cast<double>(value)));
        return false;
    }
    if (range == Range::kTime && read < 0.0f) {
        refusals.Add(name, vorn::Format("a time can't be < 0 (%g), 0 is used", static_cast<double>(read)));
        read = 0.0f;
    }
    value = read;
    return true;
}

// A single value, stored only when the text holds a number.
bool ReadFloat(const Quodle::XMLElement& element, const char* name, float& value, Refusals& refusals,
    Range range = Range::kAny)
{
    const nstd::string* text = element.FindAttribute(name);
    float read = 0.0f;
    return text && vorn::StringToFloat(*text, read) && Accept(name, read, value, range, refusals);
}

// Up to three comma-separated times; fewer leave the rest unchanged.
void ReadTimes(
    const Quodle::XMLElement& element, const char* name, DifficultyTriple& triple, Refusals& refusals)
{
    const nstd::string* text = element.FindAttribute(name);
    if (!text || text->empty())
        return;
    float read[3];
    int count = vorn::ParseFloatList(*text, read, 3);
    for (int i = 0; i < count; ++i)
        Accept(name, read[i], triple.values[i], Range::kTime, refusals);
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
    Refusals refusals;
    Quodle::XMLParser parser;
    if (parser.OpenFile(nstd::string(path))) {
        Quodle::XMLElement element;
        while (parser.NextElement(element)) {
            if (element.kind != Quodle::XMLElement::kStart || element.section != "/Settings")
                continue;
            ReadFloat(element, "HintRadius", HintRadius, refusals);
            ReadTimes(element, "HintFillUpTime", HintFillUpTime, refusals);
            ReadTimes(element, "HintTimeStep", HintTimeStep, refusals);
            ReadTimes(element, "HintFillUpTimeISPY", HintFillUpTimeISPY, refusals);
            ReadTimes(element, "HintTimeStepISPY", HintTimeStepISPY, refusals);
            ReadTimes(element, "SkipPuzzleFillUpTime", SkipPuzzleFillUpTime, refusals);
            ReadTimes(element, "SkipPuzzleTimeStep", SkipPuzzleTimeStep, refusals);
            ReadTimes(element, "FirstTipTime", FirstTipTime, refusals);
            ReadTimes(element, "TipTime", TipTime, refusals);
            ReadTimes(element, "TipTimeStep", TipTimeStep, refusals);
            ReadFloat(element, "CircleSpeed", CircleSpeed, refusals);
            ReadColor(element, "PuzzleFadeColor", PuzzleFadeColor);
            ReadFloat(element, "PanaramaCoefficient", PanaramaCoefficient, refusals);
            ReadFloat(element, "AmbientTrackStartDelay", AmbientTrackStartDelay, refusals, Range::kTime);
            ReadFloat(element, "AmbientTrackPause", AmbientTrackPause, refusals, Range::kTime);
            ReadFloat(element, "FadeInPeriod", FadeInPeriod, refusals, Range::kTime);
            ReadFloat(element, "FadeOutPeriod", FadeOutPeriod, refusals, Range::kTime);
            ReadFloat(element, "TransitionLevelTime", TransitionLevelTime, refusals, Range::kTime);
            if (element.FindAttribute("TransitionScalePivate"))
                pivotRead = ReadFloat(element, "TransitionScalePivate", TransitionScalePivate, refusals);
            ReadFloat(element, "VolumeAmbientPuzzle", VolumeAmbientPuzzle, refusals);
        }
    }
    if (!pivotRead)
        TransitionScalePivate = 1.0f;
    refusals.Tell();
}

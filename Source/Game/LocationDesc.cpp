/*
 * Turns a location's XML description into a filled LocationDesc in one forward pass over its start
 * elements. Elements are told apart by their full section path, and a nested one adds to the last
 * level or ambient list stored, so the order of the file decides what belongs together. Only after
 * the pass do the default footsteps reach the levels that have none of their own.
 */
#include "Game/LocationDesc.h"

#include "Game/LocationStrings.h"
#include "GameObjects/ContentErrors.h"
#include "Settings/GameTunables.h"

#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/NumberText.h"
#include "vorn/core/PathText.h"

namespace {

// An empty name stays empty, so a location without music does not end up with the bare folder
// "music/".
nstd::string MusicPath(const nstd::string& file)
{
    return file.empty() ? file : "music/" + file;
}

// A time that is absent, or present but not a number, takes the game setting.
float SecondsOr(const Quodle::XMLElement& element, const char* name, float fallback)
{
    float value = fallback;
    const nstd::string* text = element.FindAttribute(name);
    return text && vorn::StringToFloat(*text, value) ? value : fallback;
}

nstd::string StepPath(const Quodle::XMLElement& element)
{
    return "./sounds/" + Quodle::XMLParser::GetAttribute(element, "path");
}

// Only the exact text "true" counts; "True" or "1" reads as false.
bool IsTrue(const Quodle::XMLElement& element, const char* name)
{
    return Quodle::XMLParser::GetAttribute(element, name) == "true";
}

} // namespace

// The result tells only whether the file opened: a fault met later, or a lacking "Location"
// element, is reported and still gives true. The lists are appended to and not cleared, so a
// second Load on the same record would add to the first.
bool LocationDesc::Load(const nstd::string& locationsFolder, const nstd::string& locationName)
{
    name = locationName;
    folder = locationsFolder + vorn::WithTrailingSlash(locationName);
    const nstd::string file = folder + kFileName;
    Quodle::XMLParser parser;
    if (!parser.OpenFile(file)) {
        // A file that is there but cannot be read says why; a missing one is the caller's to tell.
        if (parser.FileFound())
            ReportUnreadableXml(parser);
        return false;
    }
    bool described = false;
    Quodle::XMLElement element;
    while (parser.NextElement(element)) {
        if (element.kind != Quodle::XMLElement::kStart)
            continue;
        const nstd::string& section = element.section;
        if (section == "/Location") {
            described = true;
            parallax = Quodle::XMLParser::GetAttribute(element, "parallax");
            amb_music = MusicPath(Quodle::XMLParser::GetAttribute(element, "amb_music"));
            awardt_music = MusicPath(Quodle::XMLParser::GetAttribute(element, "awardt_music"));
            amb_start_delay = SecondsOr(element, "amb_start_delay", gGameTunables.AmbientTrackStartDelay);
            amb_pause = SecondsOr(element, "amb_pause", gGameTunables.AmbientTrackPause);
            // A table set before the load is kept.
            if (!strings)
                strings = ReadLocationStrings(name);
        } else if (section == "/Location/Levels/DefaultSteps/Steps") {
            defaultSteps.push_back(StepPath(element));
        } else if (section == "/Location/Levels/Level") {
            LevelDesc level;
            level.path = Quodle::XMLParser::GetAttribute(element, "path");
            level.help_obj = Quodle::XMLParser::GetAttribute(element, "help_obj");
            level.popup = IsTrue(element, "popup");
            level.can_click = IsTrue(element, "can_click");
            level.i_spy = IsTrue(element, "i_spy");
            level.ambient_list = Quodle::XMLParser::GetAttribute(element, "ambient_list");
            // With path "hall" and help_obj "help.xml" this gives folder + "hall/help.xml"; an
            // empty one stays empty rather than naming the level's folder.
            if (!level.help_obj.empty())
                level.help_obj = folder + level.path + "/" + level.help_obj;
            // Stored at its start element, before its children are read, because the Steps that
            // follow go to levels.back().
            levels.push_back(level);
        } else if (section == "/Location/Levels/Level/Steps") {
            if (!levels.empty())
                levels.back().steps.push_back(StepPath(element));
        } else if (section == "/AmbientLists/List") {
            AmbientListDesc list;
            list.name = Quodle::XMLParser::GetAttribute(element, "id");
            ambientLists.push_back(list);
        } else if (section == "/AmbientLists/List/Track") {
            if (!ambientLists.empty())
                ambientLists.back().ids.push_back("music\\" + Quodle::XMLParser::GetAttribute(element, "path"));
        }
    }
    // What was read before a fault stays, as in the level files.
    if (parser.HasFailed())
        ReportUnreadableXml(parser);
    // Done after the loop because the default steps may stand below the levels in the file. A
    // single step of its own keeps all the defaults away from a level.
    for (LevelDesc& level : levels) {
        if (level.steps.empty())
            level.steps = defaultSteps;
    }
    // Without its "Location" element the file describes no level: the location would show nothing.
    if (!described)
        ShowContentError(ShownFileName(file) + ": no \"Location\" element");
    return true;
}

#pragma once

// The description of one location, read from its "Location.xml" when the game structure loads:
// its levels with their flags and footstep sounds, its music and its lists of ambient tracks. The
// records live for the whole run; the location board builds its levels and its music from one.

#include "Game/LevelDesc.h"

#include "vorn/_quodle/res/StringTable.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"
#include "vorn/sound/LocationMusic.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

// One list of ambient tracks: its id and the track paths ("music\" + path).
using AmbientListDesc = LocationMusic::Playlist;

class LocationDesc {
public:
    // The description's file in the location's folder.
    static constexpr const char* kFileName = "Location.xml";

    // Fills the record from locationsFolder + name + "\Location.xml"; false when the file cannot
    // be opened (name and folder are set all the same).
    bool Load(const nstd::string& locationsFolder, const nstd::string& locationName);

    // Ordinal among all location entries of the game structure, counted before the file is read.
    std::int32_t index = 0;
    nstd::string name;
    // The locations folder, the name and a trailing backslash.
    nstd::string folder;
    // The parallax scene shown under the location's loading screen.
    nstd::string parallax;
    // The location's texts; an empty table when it has none.
    boost::intrusive_ptr<StringTable> strings;
    float amb_start_delay = 0.0f;
    float amb_pause = 0.0f;
    // "music/" + the attribute, or empty.
    nstd::string amb_music;
    nstd::string awardt_music;
    std::vector<AmbientListDesc> ambientLists;
    vorn::vector<LevelDesc> levels;
    // Footstep sounds of the levels that name none.
    vorn::vector<nstd::string> defaultSteps;
};

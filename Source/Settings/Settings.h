#pragma once

// The game's course and look, read in one call at start-up and again when a location restarts:
// the box styles of "images/gui/boxes/boxes.xml", the tunables of "Settings.xml" (into
// gGameTunables) and the ordered lists of locations and parallax scenes of "GameStructure.xml",
// with each location's description.

#include "Game/LocationDesc.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector.h"

#include <cstdint>
#include <map>

// How a window draws a box from an image.
struct BoxStyle {
    nstd::string image_id;
    Quodle::TRect<int> rect { -1, -1, -1, -1 };
    // "draw_from" is "edge".
    std::int32_t edge = 0;
    // "draw_type" is "scale".
    std::uint8_t scale = 0;
};

// One step of the game: a location to play or a parallax scene to watch.
struct StructureEntry {
    enum Kind : std::int32_t { kLocation = 0, kParallax = 1 };
    std::int32_t kind = kLocation;
    nstd::string path;
};

class Settings {
public:
    // The game structure's file in the folder given to Load.
    static constexpr const char* kGameStructureFile = "GameStructure.xml";

    // Clears the lists, then reads the three files with the game-structure and settings files
    // under base. True when the game structure holds at least one entry.
    bool Load(const nstd::string& base);

    // A copy of the box style; an unknown id gives an empty image id, a rectangle of -1 and no flags.
    BoxStyle GetBox(const nstd::string& id) const;
    // The description of the location of that name; null when it is not part of the game or its
    // description did not load.
    const LocationDesc* FindLocation(const nstd::string& name) const;

    const vorn::vector<StructureEntry>& Normal() const { return mNormal; }
    const vorn::vector<StructureEntry>& Extra() const { return mExtra; }
    const nstd::string& GuidePath() const { return mGuidePath; }

private:
    void LoadBoxes(const char* path);
    void LoadGameStructure(const nstd::string& base);

    vorn::vector<LocationDesc> mLocations;
    vorn::vector<StructureEntry> mNormal;
    vorn::vector<StructureEntry> mExtra;
    std::map<nstd::string, BoxStyle> mBoxes;
    nstd::string mGuidePath;
};

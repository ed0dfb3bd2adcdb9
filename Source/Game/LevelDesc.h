#pragma once

// One level of a location as its description lists it: its folder (also its name), ambient
// list, help object, kind flags and footstep sounds.

#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

struct LevelDesc {
    nstd::string path;
    nstd::string ambient_list;
    nstd::string help_obj;
    bool popup = false;
    bool can_click = false;
    bool i_spy = false;
    vorn::vector<nstd::string> steps;
};

// The level's folder, with a separator at its end: its path below the location's folder.
nstd::string LevelFolder(const nstd::string& locationFolder, const LevelDesc& level);

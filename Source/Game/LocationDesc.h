#pragma once

// The description of one location, read from its "Location.xml" when the game structure loads.

#include "vorn/core/String.h"

#include <cstdint>

class LocationDesc {
public:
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
};

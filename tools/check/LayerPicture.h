#pragma once

// Where the game finds the picture of a level's animation layer: its path below the level's
// folder first, then from the data root.

#include "vorn/core/String.h"

namespace content {

// The path the picture opens at; empty when it opens at neither.
nstd::string FindLayerPicture(const nstd::string& levelFolder, const nstd::string& path);

} // namespace content

/*
 * Joins locationFolder and the level's path directly, so locationFolder must already end with a
 * separator.
 */
#include "Game/LevelDesc.h"

#include "vorn/core/PathText.h"

nstd::string LevelFolder(const nstd::string& locationFolder, const LevelDesc& level)
{
    return vorn::WithTrailingSlash(locationFolder + level.path);
}

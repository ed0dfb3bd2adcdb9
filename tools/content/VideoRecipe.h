#pragma once

#include <filesystem>

namespace content {

// Reads a recipe file of "Video" elements (a picture recipe whose frames see the time "t" from 0 to
// 1, the frame "f" and the seconds "time"), draws every frame and writes each video as name + ".ogv"
// (Ogg Theora) into the folder. Throws std::runtime_error naming the file and line of a fault.
void RenderVideoRecipe(const std::filesystem::path& recipe, const std::filesystem::path& fontFolder,
    const std::filesystem::path& folder);

} // namespace content

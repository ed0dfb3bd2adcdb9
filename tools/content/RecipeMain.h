#pragma once

#include <functional>

namespace content {

// The body of the recipe programs: "program FOLDER... RECIPE.xml...". Checks that the folders
// named by `folders` (e.g. "OUTPUT_FOLDER") and at least one recipe are given, renders each recipe
// in turn and turns the first error into a message on standard error. Returns the exit code: 0, 1
// after an error, 2 for a wrong command line.
int RunRecipes(int argc, char** argv, int folderCount, const char* folders,
               const std::function<void(const char* recipe)>& render);

} // namespace content

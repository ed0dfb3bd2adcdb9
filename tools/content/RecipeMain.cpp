/*
 * Drives a recipe program: too few arguments end it before anything is rendered, and the first
 * exception skips the recipes that remain.
 */
#include "tools/content/RecipeMain.h"

#include <cstdio>
#include <exception>

namespace content {

int RunRecipes(int argc, char** argv, int folderCount, const char* folders,
               const std::function<void(const char* recipe)>& render)
{
    // The program's name counts too: one folder needs argc 3.
    if (argc < folderCount + 2) {
        std::fprintf(stderr, "usage: %s %s RECIPE.xml...\n", argv[0], folders);
        return 2;
    }
    try {
        for (int i = folderCount + 1; i < argc; ++i)
            render(argv[i]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace content

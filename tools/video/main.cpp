// Draws the videos of recipe files frame by frame and encodes them as Ogg Theora.
#include "tools/content/VideoRecipe.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FONT_FOLDER OUTPUT_FOLDER RECIPE.xml...\n", argv[0]);
        return 2;
    }
    try {
        for (int i = 3; i < argc; ++i)
            content::RenderVideoRecipe(argv[i], argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

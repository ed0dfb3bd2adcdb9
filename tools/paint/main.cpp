// Draws the pictures of recipe files into a folder of the game's data.
#include "tools/content/PictureRecipe.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FONT_FOLDER OUTPUT_FOLDER RECIPE.xml...\n", argv[0]);
        return 2;
    }
    try {
        for (int i = 3; i < argc; ++i) {
            content::PictureRecipe recipe(argv[i], argv[1]);
            recipe.RenderPictures(argv[2]);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

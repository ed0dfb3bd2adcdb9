// Renders the bitmap fonts of recipe files into the engine's font descriptors and glyph pictures.
#include "tools/content/FontRenderer.h"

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
            content::RenderFontRecipe(argv[i], argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

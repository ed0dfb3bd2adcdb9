// Speaks the dialog lines of recipe files through espeak-ng and encodes them as Ogg Vorbis.
#include "tools/content/Speech.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER RECIPE.xml...\n", argv[0]);
        return 2;
    }
    try {
        for (int i = 2; i < argc; ++i)
            content::RenderVoiceRecipe(argv[i], argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// Synthesises the sounds and music of recipe files and encodes them as Ogg Vorbis.
#include "tools/content/SoundRecipe.h"
#include "tools/content/RecipeMain.h"

int main(int argc, char** argv)
{
    return content::RunRecipes(argc, argv, 1, "OUTPUT_FOLDER", [&](const char* recipe) {
        content::RenderSoundRecipe(recipe, argv[1]);
    });
}

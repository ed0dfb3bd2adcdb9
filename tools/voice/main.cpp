// Speaks the dialog lines of recipe files through espeak-ng and encodes them as Ogg Vorbis.
#include "tools/content/Speech.h"
#include "tools/content/RecipeMain.h"

int main(int argc, char** argv)
{
    return content::RunRecipes(argc, argv, 1, "OUTPUT_FOLDER", [&](const char* recipe) {
        content::RenderVoiceRecipe(recipe, argv[1]);
    });
}

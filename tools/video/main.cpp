// Draws the videos of recipe files frame by frame and encodes them as Ogg Theora.
#include "tools/content/VideoRecipe.h"
#include "tools/content/RecipeMain.h"

int main(int argc, char** argv)
{
    return content::RunRecipes(argc, argv, 2, "FONT_FOLDER OUTPUT_FOLDER", [&](const char* recipe) {
        content::RenderVideoRecipe(recipe, argv[1], argv[2]);
    });
}

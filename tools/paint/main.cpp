// Draws the pictures of recipe files into a folder of the game's data.
#include "tools/content/PictureRecipe.h"
#include "tools/content/RecipeMain.h"

int main(int argc, char** argv)
{
    return content::RunRecipes(argc, argv, 2, "FONT_FOLDER OUTPUT_FOLDER", [&](const char* recipe) {
        content::PictureRecipe(recipe, argv[1]).RenderPictures(argv[2]);
    });
}
